/// @file
/// Blocks of pixels: bar graph, bitmaps, pictures and the colour test pattern.
#pragma once

#include "driver/pixels.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Draws a horizontal bar in grid coordinates (the screen turned half a turn): `w` columns from
/// screen column 319 - x leftwards, lines from screen row 239 - y upwards (so for a bar whose
/// bottom is screen row B pass y = 239 - B). `val` is the filled share on a scale of 1024
/// (1024 or more: full; val * w is formed in 32 bits): the filled columns in TextColor, from
/// grid x on, the rest in BackColor. At most 24 lines stand on the screen: a taller `h` writes
/// its further lines over the first ones. Cut to the clip rectangle.
void LCD_Bargraph(unsigned int x, unsigned int y, unsigned int w, unsigned int h, unsigned int val);
/// Draws the `w` x `h` RGB565 array `bitmap` (2 bytes a pixel, processor byte order) in grid
/// coordinates: stored row i on grid line y + i (screen row 239 - y - i), stored pixel m on
/// grid column x + m (screen column 319 - x - m). An array stored top row first, left to right,
/// therefore stands turned 180 degrees: see the picture formats page. Cut to the clip
/// rectangle; only the visible part is read.
void LCD_Bitmap(unsigned int x, unsigned int y, unsigned int w, unsigned int h, unsigned char* bitmap);
/// LCD_Bitmap's block, placed the same way, with the array sent in reverse memory order: rows
/// stored top first stand upright on the screen, but each row is mirrored (left and right
/// swap). See the picture formats page.
void LCD_Bmp(unsigned int x, unsigned int y, unsigned int w, unsigned int h, unsigned char* bmp);
/// Draws a picture table (two header words, then rows of 240 pixels): for y from y0 while y <
/// 320 and y < image[1], and x from x0 while x < 240 and x < image[0], the pixel at offset
/// (y - y0) * 240 + (x - x0) goes to screen column 319 - x, row y. Rows stand upright, each
/// row is mirrored, only screen columns 80-319 can be reached, and the header bounds the
/// absolute counters, not the size. One pixel at a time, through tftlcd_write_pixel (so
/// clipped). It also leaves TextColor set to the last pixel drawn. See the picture formats.
void LCD_write_pic(int x0, int y0, const unsigned short* image);
/// Fills the whole screen from a 320 x 240 frame table (two header words it ignores, then
/// 76,800 pixels in GRAM address order: screen columns from the left, each from the bottom row
/// up). x0 and y0 are ignored. Only the clip rectangle's part is written.
void LCD_write_pic_fast(int x0, int y0, const unsigned short* image);
/// Draws the colour test pattern. It is laid out for a portrait 240 x 320 screen, so on this
/// one it covers screen columns 0-239 only: rows 0-159 red fading into green down the rows,
/// rows 160-239 the first half of a green-into-blue band (its other half, rows 240-319, lies
/// off the screen and is not drawn); each row darkens to black towards column 239. Columns
/// 240-319 keep what they showed. Pixel by pixel, cut to the clip rectangle.
void tftlcd_pattern(void);

#ifdef __cplusplus
}
#endif
