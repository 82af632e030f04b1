/// @file
/// The Unicode text path in three calls: draw a UTF-8 text at a position, draw it wrapped and
/// aligned in a box, and measure it. Persian, Latin and mixed text are shaped, ordered and
/// broken into lines as unicode/text.h describes; every character draws as itself (or as the
/// missing-glyph box when the fonts have no glyph for it), unlike the single-byte path.
///
/// Coordinates are the screen's: x from 0 (left) to 319, y from 0 (top) to 239, in pixels.
/// `size` scales the selected font's glyphs (unicode::set_text_font; kNotoSans16, whose lines
/// are 25 rows, unless set), 1 to unicode::kMaxTextSize; any other size draws
/// nothing and measures {0, 0}. `color` is RGB565 (0 to 0xFFFF). The Persian pen's effect,
/// italic and highlight (tftlcd_font_effect, tftlcd_italic_on, tftlcd_text_highlight_on) apply;
/// the font colour set by tftlcd_set_font_color is kept: these calls pass their own.
/// Afterwards the pen (x_font, y_font) is at the start of the line below the text.
/// `utf8` ends at its first zero byte; nullptr draws nothing. Not reentrant (one static work
/// area), like the rest of the text path.
#pragma once

#include "unicode/text.h"

/// A text's extent in pixels: its widest line (the sum of its glyphs' advances; a glyph's ink
/// may pass its advance by a column), and its lines' height (each the selected font's line
/// height times size: 25 rows for the default kNotoSans16, 38 for kNotoSans24, 16 for the
/// 12x16 tables).
struct Tft32TextSize {
    /// @{
    /// Width and height in pixels.
    int width, height;
    /// @}
};

/// Draws `utf8` with the top-left corner of its text at (x, y): a text wider than the screen
/// from x wraps at the screen's right edge; a right-to-left text's lines are right aligned
/// under its widest line. Lines that do not fit above the screen's bottom are not drawn.
/// Returns the number of bytes drawn (the text's length when all of it fitted).
int tft32_text(int x, int y, const char* utf8, int size, int color);

/// Draws `utf8` in the box of `width` x `height` pixels at (x, y): broken into lines at spaces
/// to fit the width (a word wider than the box at the glyph that overflows), each line
/// aligned as `align` says (natural: right for a right-to-left paragraph, left for a
/// left-to-right one), from the box's top; a line that would not fit wholly in the box is not
/// drawn, and drawing stops there. Returns the number of bytes drawn.
int tft32_text_box(int x, int y, int width, int height, const char* utf8, int size, int color,
                   unicode::Align align = unicode::Align::natural);

/// The extent `utf8` would take drawn at `size`, broken into lines to fit `wrap_width` pixels
/// (0 or less: only at line and paragraph ends), up to 4096 pixels tall. Draws nothing; the
/// pen stays.
Tft32TextSize tft32_text_size(const char* utf8, int size, int wrap_width = 0);
