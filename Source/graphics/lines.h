/// @file
/// Line drawers: screen-coordinate Bresenham, polar segments, and the controller-coordinate
/// symmetric stepper.
#pragma once

#include "driver/pixels.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Draws the line from screen (x0, y0) to (x1, y1), both ends included, in `color`
/// (Bresenham). Any int coordinates: the part inside the clip rectangle is drawn.
void tftlcd_draw_line(int x0, int y0, int x1, int y1, int color);
/// Draws a segment `l` pixels long at right angles to the ray from screen (x0, y0) at `alpha`
/// degrees, its middle on the ray at distance `d` (through the centre itself for d = 0):
/// the tick marks of a dial. The ends lie at angles alpha +- atan((l / 2) / d), distance
/// sqrt(d^2 + l^2 / 4), truncated toward zero. `alpha` counts counter-clockwise from the
/// positive x axis as the screen is seen (0 points right, 90 up); degrees become radians with
/// 3.14 for pi, so a segment stands about 0.05 % of its angle short of the exact direction.
/// Cut to the clip rectangle.
void tftlcd_draw_line2(int x0, int y0, int d, int l, int alpha, int color);
/// Draws a line in POINT_COLOR between controller (GRAM) points (x1, y1) and (x2, y2), both
/// ends included, point by point with LCD_DrawPoint (so cut to the clip rectangle).
void LCD_DrawLine(u16 x1, u16 y1, u16 x2, u16 y2);

#ifdef __cplusplus
}
#endif
