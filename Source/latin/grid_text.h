/// @file
/// A 20 x 10 grid of opaque 16 x 24 character cells in the grid coordinates.
#pragma once

#include "driver/pixels.h"
#include "driver/text_colors.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Draws one 16 x 24 glyph (24 rows of 16 bits, `c`) in TextColor on BackColor at grid point
/// (x, y): the screen turned half a turn, so the cell covers screen columns 304 - x to 319 - x
/// and rows 216 - y to 239 - y, and stands upside down. Cut to the clip rectangle.
void LCD_DrawChar(unsigned int x, unsigned int y, const int* c);
/// Draws character `c` in the cell at line `ln` (0-9), column `col` (0-19) of the 16 x 24 grid:
/// grid point (16 col, 24 ln). Lines count from the bottom of the screen and the glyphs stand
/// upside down (the grid is the screen turned half a turn); a byte outside the font draws a
/// blank cell.
void LCD_DisplayChar(unsigned int ln, unsigned int col, unsigned char c);
/// Draws a NUL-terminated string from cell (ln, col) along the line with LCD_DisplayChar; no
/// wrap: characters past column 19 fall outside the screen and are not drawn.
void LCD_DisplayString(unsigned int ln, unsigned int col, unsigned char* s);
/// Fills grid line `ln` (all 20 cells) with spaces in BackColor.
void LCD_ClearLn(unsigned int ln);

#ifdef __cplusplus
}
#endif
