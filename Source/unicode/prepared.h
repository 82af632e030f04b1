/// @file
/// Texts prepared when the firmware is built: a UTF-8 literal becomes its logical glyph text
/// (decoded and shaped) in a constant, so drawing it costs no conversion; line breaking and
/// reordering still happen when it is drawn (unicode::draw_glyph_text).
///
///     constexpr auto& kTitle = unicode::prepared_text<u8"به نام خدا">;
///     unicode::draw_glyph_text(kTitle.data(), kTitle.size(), options);
#pragma once

#include <stddef.h>

#include "unicode/shaping.h"

namespace unicode {

/// A UTF-8 string literal as a template argument (its terminating zero dropped).
template <size_t N>
struct Utf8Literal {
    char8_t units[N] = {};  ///< the literal's code units, its zero included
    /// Copies a u8"..." literal.
    consteval Utf8Literal(const char8_t (&literal)[N]) {
        for (size_t i = 0; i < N; ++i) units[i] = literal[i];
    }
    static constexpr int length = static_cast<int>(N) - 1;  ///< code units without the zero
};

/// The code points of a literal (an ill-formed sequence counts as one).
template <size_t N>
consteval int code_point_count(const Utf8Literal<N>& literal) {
    int count = 0;
    for (int at = 0; at < literal.length; ++count) at += decode_utf8(literal.units + at, literal.length - at).length;
    return count;
}

/// A prepared text: `Count` shaped characters in logical order.
template <int Count>
struct PreparedText {
    GlyphChar glyphs[Count > 0 ? Count : 1] = {};  ///< the shaped characters (one unused for an empty text)
    /// The first character, for draw_glyph_text.
    constexpr const GlyphChar* data() const { return glyphs; }
    /// How many characters, for draw_glyph_text.
    constexpr int size() const { return Count; }
};

/// Decodes and shapes `Literal` when the firmware is built (prepared_text holds the result).
template <Utf8Literal Literal>
consteval PreparedText<code_point_count(Literal)> prepare() {
    constexpr int kCount = code_point_count(Literal);
    PreparedText<kCount> text;
    char32_t scratch[kCount > 0 ? kCount : 1] = {};
    prepare_utf8(Literal.units, Literal.length, text.glyphs, scratch, kCount);
    return text;
}

/// The prepared text of `Literal`, a constant in read-only memory.
template <Utf8Literal Literal>
inline constexpr auto prepared_text = prepare<Literal>();

}  // namespace unicode
