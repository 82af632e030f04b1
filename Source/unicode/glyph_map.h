/// @file
/// The glyph of a character in a joining form, for the Unicode text path: from font12x16
/// where it has the glyph, else from the second table (fonts::unicode_glyphs).
#pragma once

#include <stdint.h>

namespace unicode {

/// A joining form: how a letter is drawn by its neighbours (isolated also for every character
/// that does not join).
enum class Form : uint8_t { isolated, final, initial, medial };

/// The 16 row words (font12x16's row format, see persian/glyphs.h) that draw `cp` in `form`,
/// from font12x16 where it has the glyph, else from the second table; nullptr when neither
/// has one (the caller then draws the missing-glyph box).
/// Non-joining characters are asked with Form::isolated. The lam-alef ligatures are asked by
/// the code point of their isolated presentation form (U+FEF5 madda, U+FEF7 hamza above,
/// U+FEF9 hamza below, U+FEFB plain) with Form::isolated or Form::final.
/// Marks (harakat U+064B-U+0652, U+0670, maddah, hamza above/below U+0653-U+0655): glyphs
/// with advance width 0, ink placed above or below a letter body, drawn over the preceding
/// letter (see mark_column_offset).
/// Covered: ASCII U+0020-U+007E (font12x16's glyphs 32-126), U+00A0, « », the Arabic letters
/// U+0621-U+063A and U+0640-U+064A, the marks, U+0660-U+066C, U+0670, the Persian letters
/// U+067E U+0686 U+0698 U+06A9 U+06AF U+06C0 U+06CC, the digits U+06F0-U+06F9, the Arabic
/// comma, semicolon and question mark, the dashes, quotation marks and ellipsis of
/// U+2013-U+2026, and the four lam-alef ligatures. A form a character's
/// joining type never takes (a right-joining letter's initial or medial form, any form but the
/// isolated one of a non-joining character or a mark) gives the form drawn in its place
/// (initial: isolated; medial: final), never nullptr. A `form` outside the enumeration gives
/// nullptr.
const uint32_t* glyph_rows_for(char32_t cp, Form form);

/// The code points the map lists besides ASCII, ascending: index 0 to
/// glyph_map_code_point_count() - 1 (for tools that show the map and for its tests).
int glyph_map_code_point_count();
/// The code point at `index` of that list (0 outside it).
char32_t glyph_map_code_point(int index);
/// The forms the character at `index` takes by its joining type, bit (1 << Form) each: the
/// ones whose glyph is drawn for that form rather than standing in for it (0 outside the map).
uint8_t glyph_map_forms(int index);

/// A mark glyph (advance width 0) is drawn with its columns centred over the letter it
/// follows: its column 0 lies this many columns left of the letter's column 0 (negative: to the
/// right of it, for a mark wider than the letter).
constexpr int mark_column_offset(const uint32_t* letter_rows, const uint32_t* mark_rows) {
    const int letter = static_cast<int>((letter_rows[1] >> 12) & 0xFF);
    const int mark = static_cast<int>((mark_rows[1] >> 12) & 0xFF);
    return (letter - mark) / 2;
}

/// True for the rows of a mark: advance width 0.
constexpr bool is_mark_glyph(const uint32_t* rows) { return ((rows[0] >> 12) & 0xFF) == 0; }

}  // namespace unicode
