/// @file
/// Rectangles, rounded rectangles, circles and ellipses.
#pragma once

#include "graphics/lines.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Draws the screen rectangle with corners (x0, y0) and (x1, y1), its outline or, when `fill`
/// is non-zero, filled, in `color`. The corners are clamped to the screen on one side only (a
/// start left of or above it moves to 0, an end past it to 319 / 239); corners in the wrong
/// order draw the outline's four lines as given and no fill. `fill` is a `char`: 256 passes
/// as 0 (not filled).
void tftlcd_draw_rectangle(int x0, int y0, int x1, int y1, char fill, int color);
/// Draws the screen rectangle (x0, y0)-(x1, y1) with corners rounded to radius `rad`, its
/// outline or, when `fill` is non-zero (a `char`: 256 is 0), filled, in `color`. Cut to the
/// clip rectangle.
void tftlcd_draw_round_rectangle(int x0, int y0, int x1, int y1, int rad, char fill, int color);
/// Draws the circle of `radius` pixels around screen (x0, y0), its outline or, when `fill` is
/// non-zero (a `char`: 256 is 0), filled, in `color` (midpoint circle). Cut to the clip
/// rectangle.
void tftlcd_draw_circle(int x0, int y0, int radius, char fill, int color);
/// Draws the ellipse around screen (x0, y0) with half axes `a` (along x) and `b` (along y), its
/// outline or, when `fill` is non-zero (a `char`: 256 is 0), filled, in `color`. b <= 0 draws
/// nothing. Cut to the clip rectangle.
void tftlcd_draw_elliptic(int x0, int y0, int a, int b, char fill, int color);
/// Draws the outline of the controller (GRAM) rectangle (x1, y1)-(x2, y2) in POINT_COLOR, as four
/// LCD_DrawLine lines. X is `u8` (cut to 8 bits when passed).
void LCD_DrawRectangle(u8 x1, u16 y1, u8 x2, u16 y2);
/// Draws the outline of the circle of radius r around controller (GRAM) point (x0, y0) in
/// POINT_COLOR, point by point with LCD_DrawPoint. x0 and r are `u8` (cut to 8 bits when
/// passed); points past the GRAM's edges wrap through the u16 point arguments and then fall
/// outside the clip rectangle.
void Draw_Circle(u8 x0, u16 y0, u8 r);

#ifdef __cplusplus
}
#endif
