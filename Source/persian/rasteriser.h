/// @file
/// Draws one glyph (of font12x16, or given by its rows) at the pen and moves the pen left.
#pragma once

#include "persian/attributes.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Draws glyph `character` (an index into font12x16) at the pen at size 1, no effect or slant,
/// and moves the pen left by its advance; a glyph that passes the left edge ends the line.
/// An index past the font draws the missing-glyph box.
void tftlcd_put_char(char character);
/// tftlcd_put_char at `size` (each glyph pixel size x size) with the current effect and italic;
/// a size below 1 draws nothing and leaves the pen.
void tftlcd_put_bold_char(char character, int size);

#ifdef __cplusplus
}

#include <stdint.h>

namespace persian {

/// Draws the 16 row words `rows` (font12x16's row format, see glyphs.h) at the pen at `size`
/// with the current colour, effect, italic and highlight, as tftlcd_put_bold_char draws a glyph
/// of the font, and moves the pen left by the advance width. A mark (advance width 0) draws
/// only the ink of its measured columns, with no highlight, and leaves the pen where it is:
/// the caller puts the pen over the letter the mark belongs to. nullptr draws the
/// missing-glyph box; a size below 1 draws nothing.
void draw_glyph_rows(const uint32_t* rows, int size);

/// The same drawing with the pen given: `columns` columns of `rows` (at most 12) at
/// (`pen_x`, `pen_y`) in x_font/y_font terms, background pixels painted in highlight_color
/// only when highlight is on and `paint_background` is true. Moves no pen and breaks no line;
/// a size below 1 draws nothing. The Unicode text path places every glyph itself with this.
void draw_glyph_rows_at(const uint32_t* rows, int columns, int size, int pen_x, int pen_y, bool paint_background);

}  // namespace persian
#endif
