/// @file
/// Shaping of the Unicode text path: each code point of a text becomes a GlyphChar that says
/// which glyph draws it (its joining form, the lam-alef ligature) or that it draws nothing.
/// Everything here is constexpr so that texts can be prepared when the firmware is built
/// (unicode/prepared.h); the drawing code uses the same functions at run time.
#pragma once

#include <stdint.h>

#include "unicode/bidi.h"
#include "unicode/glyph_map.h"
#include "unicode/joining.h"
#include "unicode/utf.h"

namespace unicode {

/// What shaping made of a character.
enum class GlyphKind : uint8_t {
    glyph,     ///< drawn from glyph_rows_for(code point, form); advances the pen
    ligature,  ///< an alef that carries the lam-alef ligature: the ligature's glyph in `form`
    mark,      ///< a combining mark: no advance, drawn over the glyph before it
    hidden,    ///< draws nothing and takes no room: ZWNJ, ZWJ, format and control characters,
               // the lam of a lam-alef ligature, line and paragraph ends
};

/// One character of the logical glyph text: its code point (for the bidirectional algorithm
/// and line breaking) with the form and kind chosen by shaping, in one 32-bit word.
class GlyphChar {
public:
    constexpr GlyphChar() = default;
    /// Code point `cp` (its low 21 bits) drawn in `form` as `kind`.
    constexpr GlyphChar(char32_t cp, Form form, GlyphKind kind)
        : bits_((cp & 0x1FFFFF) | static_cast<uint32_t>(form) << 21 | static_cast<uint32_t>(kind) << 23) {}

    /// The character.
    constexpr char32_t code_point() const { return bits_ & 0x1FFFFF; }
    /// The joining form shaping chose.
    constexpr Form form() const { return static_cast<Form>(bits_ >> 21 & 3); }
    /// How it is drawn.
    constexpr GlyphKind kind() const { return static_cast<GlyphKind>(bits_ >> 23 & 3); }
    /// Equal when code point, form and kind are.
    constexpr bool operator==(const GlyphChar&) const = default;

private:
    uint32_t bits_ = 0;
};
static_assert(sizeof(GlyphChar) == 4);

inline constexpr char32_t kLam = 0x0644;                 ///< ARABIC LETTER LAM
inline constexpr char32_t kZeroWidthNonJoiner = 0x200C;  ///< ZWNJ: breaks the join, draws nothing
inline constexpr char32_t kZeroWidthJoiner = 0x200D;     ///< ZWJ: joins, draws nothing

/// The isolated presentation form of lam followed by `alef` (the code point glyph_rows_for
/// takes for the ligature), or 0 when `alef` forms no ligature with lam.
constexpr char32_t lam_alef_ligature(char32_t alef) {
    switch (alef) {
        case 0x0622: return 0xFEF5;  // alef with madda above
        case 0x0623: return 0xFEF7;  // alef with hamza above
        case 0x0625: return 0xFEF9;  // alef with hamza below
        case 0x0627: return 0xFEFB;  // alef
        default: return 0;
    }
}

/// Characters that draw nothing: C0 and C1 controls (but tab), the zero-width format
/// characters (joiners, bidirectional marks, embeddings and isolates, word joiner, BOM, ...),
/// and the line and paragraph separators.
constexpr bool draws_nothing(char32_t cp) {
    return (cp < 0x20 && cp != 0x09) || (cp >= 0x7F && cp <= 0x9F) || cp == 0x00AD || cp == 0x061C ||
           cp == 0x180E || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB);
}

/// The code point whose glyph draws `c` (before mirroring): the ligature for its alef, a
/// space for a tab, the character itself otherwise.
constexpr char32_t glyph_code(GlyphChar c) {
    if (c.kind() == GlyphKind::ligature) return lam_alef_ligature(c.code_point());
    if (c.code_point() == 0x09) return 0x20;
    return c.code_point();
}

namespace detail {

/// Which sides of a glyph can carry a joining stroke, from the joining type (the character
/// data's left and right are the sides of the glyph as drawn).
constexpr bool joins_on_left(JoiningType t) {
    return t == JoiningType::left_joining || t == JoiningType::dual_joining || t == JoiningType::join_causing;
}
constexpr bool joins_on_right(JoiningType t) {
    return t == JoiningType::right_joining || t == JoiningType::dual_joining || t == JoiningType::join_causing;
}

/// Right to left (an odd level, or no levels given) the next character stands on the left; at
/// an even level (Arabic letters are at one only under a left-to-right override) it stands on
/// the right, and the sides swap.
constexpr bool joins_toward_next(JoiningType t, bool right_to_left) {
    return right_to_left ? joins_on_left(t) : joins_on_right(t);
}
constexpr bool joins_toward_previous(JoiningType t, bool right_to_left) {
    return right_to_left ? joins_on_right(t) : joins_on_left(t);
}

/// The form whose glyph has strokes on the sides that join: final has its stroke on the right,
/// initial on the left.
constexpr Form form_of(bool joins_previous, bool joins_next, bool right_to_left) {
    const bool right = right_to_left ? joins_previous : joins_next;
    const bool left = right_to_left ? joins_next : joins_previous;
    return right ? (left ? Form::medial : Form::final) : (left ? Form::initial : Form::isolated);
}

/// Whether characters [first, last] of a text with resolved `levels` lie in one direction run:
/// every one of them that keeps a level (rule X9 removes embeddings, overrides, PDF and
/// boundary neutrals, whose levels mean nothing) has the same level. Without levels, yes.
constexpr bool in_one_direction_run(const char32_t* text, const uint8_t* levels, int first, int last) {
    if (levels == nullptr) return true;
    int level = -1;
    for (int k = first; k <= last; ++k) {
        if (bidi_removed_by_x9(bidi_class(text[k]))) continue;
        if (level >= 0 && levels[k] != level) return false;
        level = levels[k];
    }
    return true;
}

}  // namespace detail

/// Shapes `count` code points in logical order into `out` (count entries). A letter joins the
/// nearest non-transparent character on each side when both sides allow it (marks are
/// transparent, so they never break a join; ZWNJ is non-joining and breaks it; ZWJ and
/// tatweel are join-causing). Lam directly followed by one of the four alefs, joined to it,
/// becomes the ligature: the lam draws nothing and the alef draws the ligature, isolated after
/// an initial lam and final after a medial one; a mark between them keeps two (joined)
/// letters, as GNU FriBidi does.
///
/// With the paragraph's resolved `levels` (bidi_resolve), a letter joins only letters of its
/// own direction run: every character between them that keeps a level must have theirs, so an
/// LRM between two letters, or an embedding, override or isolate that starts or ends inside a
/// word, separates them. Under a left-to-right override the letters stand at an even level and
/// are drawn left to right in logical order; they are joined as they stand, each glyph's
/// strokes toward the neighbours drawn beside it (the logically previous letter on its left),
/// so a word reads as its mirror image but stays connected; a right-joining letter (alef, dal,
/// reh, waw, ...) has no stroke on its left and so does not join the letter before it there,
/// and lam-alef forms no ligature. This is GNU FriBidi's choice too.
/// Without levels every letter counts as right to left in one run: text prepared at build
/// time is shaped so, and the text path shapes it again with the levels when its paragraph
/// holds a character that can split a word into runs (an embedding, override or isolate, or
/// a mark such as LRM that joining skips); without one, every word's levels are equal.
constexpr void shape(const char32_t* text, int count, GlyphChar* out, const uint8_t* levels = nullptr) {
    bool previous_joins_next = false;  // the nearest non-transparent character before i
    int previous = -1;                 // and its index
    for (int i = 0; i < count; ++i) {
        const char32_t cp = text[i];
        const JoiningType type = joining_type(cp);
        if (draws_nothing(cp)) {
            out[i] = GlyphChar(cp, Form::isolated, GlyphKind::hidden);
        } else if (type == JoiningType::transparent) {
            out[i] = GlyphChar(cp, Form::isolated, GlyphKind::mark);
        }
        if (type == JoiningType::transparent) continue;
        const bool right_to_left = levels == nullptr || (levels[i] & 1) != 0;

        bool next_joins_previous = false;
        for (int j = i + 1; j < count; ++j) {
            const JoiningType next = joining_type(text[j]);
            if (next == JoiningType::transparent) continue;
            next_joins_previous = detail::in_one_direction_run(text, levels, i, j) &&
                                  detail::joins_toward_previous(next, right_to_left);
            break;
        }
        const bool joins_previous = detail::joins_toward_previous(type, right_to_left) && previous_joins_next &&
                                    detail::in_one_direction_run(text, levels, previous, i);
        const bool joins_next = detail::joins_toward_next(type, right_to_left) && next_joins_previous;
        const Form form = detail::form_of(joins_previous, joins_next, right_to_left);
        if (!draws_nothing(cp)) out[i] = GlyphChar(cp, form, GlyphKind::glyph);
        previous_joins_next = detail::joins_toward_next(type, right_to_left);
        previous = i;

        if (cp == kLam && joins_next && i + 1 < count && lam_alef_ligature(text[i + 1]) != 0) {
            out[i] = GlyphChar(cp, form, GlyphKind::hidden);
            out[i + 1] = GlyphChar(text[i + 1], joins_previous ? Form::final : Form::isolated, GlyphKind::ligature);
            previous_joins_next = false;  // alef joins nothing after it
            previous = i + 1;
            ++i;
        }
    }
}

/// Decodes UTF-8 text[0, length) and shapes it into out (at most `capacity` entries); returns
/// the number of code points written. Stops at `capacity`.
template <class Unit>
constexpr int prepare_utf8(const Unit* text, int length, GlyphChar* out, char32_t* scratch, int capacity) {
    int count = 0;
    for (int at = 0; at < length && count < capacity;) {
        const Decoded d = decode_utf8(text + at, length - at);
        scratch[count++] = d.code_point;
        at += d.length;
    }
    shape(scratch, count, out);
    return count;
}

}  // namespace unicode
