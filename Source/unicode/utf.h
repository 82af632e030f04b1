/// @file
/// UTF-8 and UTF-16 decoding for the Unicode text path: one code point at a time, never
/// reading past the given length, every ill-formed sequence replaced by U+FFFD.
#pragma once

#include <stdint.h>

namespace unicode {

/// U+FFFD, what an ill-formed sequence decodes to.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

/// One decoded code point and the code units it took.
struct Decoded {
    char32_t code_point;  ///< the code point, or U+FFFD
    int length;  ///< code units consumed, 1 or more (0 only when the input was empty)
};

/// Decodes the code point at text[0], reading at most `length` units. An ill-formed sequence
/// gives U+FFFD and consumes its longest well-formed prefix (at least one byte), as the Unicode
/// standard recommends, so a broken byte costs one replacement and never swallows the
/// character after it. Overlong forms, surrogates and values past U+10FFFF are ill-formed.
template <class Unit>
constexpr Decoded decode_utf8(const Unit* text, int length) {
    if (length <= 0) return {kReplacementCharacter, 0};
    const uint8_t lead = static_cast<uint8_t>(text[0]);
    if (lead < 0x80) return {lead, 1};
    int extra = 0;
    char32_t cp = 0;
    uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return {kReplacementCharacter, 1};  // continuation byte, C0, C1, F5-FF
    }
    for (int k = 1; k <= extra; ++k) {
        if (k >= length) return {kReplacementCharacter, k};
        const uint8_t unit = static_cast<uint8_t>(text[k]);
        const uint8_t min = k == 1 ? low : 0x80, max = k == 1 ? high : 0xBF;
        if (unit < min || unit > max) return {kReplacementCharacter, k};
        cp = cp << 6 | (unit & 0x3F);
    }
    return {cp, extra + 1};
}

/// Decodes the code point at text[0], reading at most `length` units; an unpaired surrogate
/// gives U+FFFD and consumes one unit.
template <class Unit>
constexpr Decoded decode_utf16(const Unit* text, int length) {
    if (length <= 0) return {kReplacementCharacter, 0};
    const char32_t first = static_cast<uint16_t>(text[0]);
    if (first < 0xD800 || first > 0xDFFF) return {first, 1};
    if (first >= 0xDC00 || length < 2) return {kReplacementCharacter, 1};
    const char32_t second = static_cast<uint16_t>(text[1]);
    if (second < 0xDC00 || second > 0xDFFF) return {kReplacementCharacter, 1};
    return {0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), 2};
}

static_assert(decode_utf8("\xD8\xB3", 2).code_point == 0x633 && decode_utf8("\xD8\xB3", 2).length == 2);
static_assert(decode_utf8("\xE2\x80\x8C", 3).code_point == 0x200C);
static_assert(decode_utf8("\xF0\x9F\x98\x80", 4).code_point == 0x1F600);
static_assert(decode_utf8("\xC0\xAF", 2).code_point == kReplacementCharacter && decode_utf8("\xC0\xAF", 2).length == 1);
static_assert(decode_utf8("\xE2\x80\x8C", 2).length == 2, "a cut sequence consumes what there is");
static_assert(decode_utf16(u"\xD83D\xDE00", 2).code_point == 0x1F600);

}  // namespace unicode
