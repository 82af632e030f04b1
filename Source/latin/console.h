/// @file
/// A 40 x 15 console of 8 x 16 cells in screen coordinates, and labelled buttons.
#pragma once

#include "driver/pixels.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int x_text;  ///< cursor column, 0-39
extern int y_text;  ///< cursor line, 0-14

/// Moves the console cursor to column x (0-39), line y (0-14) of the 8 x 16 cells in screen
/// coordinates (cell (x, y) has its top-left at screen (8 x, 16 y)). Values outside wrap
/// into range (x = 40 is column 0, x = -1 column 39).
void tftlcd_gotoxy(int x, int y);
/// Draws `character` (a byte of the 8x16 font) in the cell at the cursor and moves the cursor
/// one cell right; past column 39 to the next line, past line 14 back to line 0. With
/// `transparent_mode` 0 the cell's paper is `background_color`; otherwise only the ink is
/// drawn. Colours are RGB565 (low 16 bits). Cut to the clip rectangle.
void tftlcd_putchar(char character, int forground_color, int background_color, int transparent_mode);
/// Draws a NUL-terminated string with tftlcd_putchar from the cursor, wrapping at the ends of
/// lines and of the console. Control bytes (newline included) are not interpreted: each is
/// drawn as the glyph it indexes.
void tftlcd_putsf(const char* string, int forground_color, int background_color, int transparent_mode);
/// tftlcd_putsf for a string that is not const.
void tftlcd_puts(char* string, int forground_color, int background_color, int transparent_mode);
/// Draws a button over the screen rectangle (x0, y0)-(x1, y1): two filled halves, three frames
/// (one pixel outside, on, and inside the rectangle), and the label `string` in the 8x16
/// font, ink only, in `font_color`: centred across the button (the centring counts one cell
/// more than the label and moves it 4 pixels right), its top 6 rows above the middle row.
/// The label is not cut to the button, only to the clip rectangle; its length counts in 8
/// bits.
void tftlcd_draw_button(int x0, int y0, int x1, int y1, int font_color, char* string);

#ifdef __cplusplus
}
#endif
