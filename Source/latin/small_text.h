/// @file
/// 6 x 12 and 8 x 16 characters, strings and numbers in controller coordinates.
#pragma once

#include "driver/pixels.h"

#define MAX_CHAR_POSX 232  ///<the last controller X at which an 8-pixel-wide character starts (240 - 8)
#define MAX_CHAR_POSY 304  ///<the last controller Y at which a 16-pixel-high character starts (320 - 16)

#ifdef __cplusplus
extern "C" {
#endif

/// Draws character `num` at controller (GRAM) point (x, y) in POINT_COLOR, with `mode` 0 on
/// BACK_COLOR, otherwise ink only: size 12 in the 6 x 12 font, any other size in the 8 x 16
/// font, in a cell of size / 2 x size points (rows and columns past the glyph's are paper).
/// A byte outside the fonts (below 0x20, above 0x7E) draws blank. A position past
/// MAX_CHAR_POSX / MAX_CHAR_POSY draws nothing. In controller coordinates the characters read
/// from the bottom of the screen upwards. Point by point, cut to the clip rectangle.
void LCD_ShowChar(u8 x, u16 y, u8 num, u8 size, u8 mode);
/// m to the power n, in 32 bits (wrapping past 2^32).
u32 mypow(u8 m, u8 n);
/// Draws `num` as `len` decimal digits from controller point (x, y) with LCD_ShowChar, opaque;
/// leading zeros are not drawn (their cells keep what they showed), the last digit always
/// is. Only the low `len` digits are shown. x is `u8`, and the cells' positions wrap past 255.
void LCD_ShowNum(u8 x, u16 y, u32 num, u8 len, u8 size);
/// Draws the low `len` decimal digits of `num`, leading zeros included, from controller point
/// (x, y), each with LCD_ShowChar in `mode`.
void LCD_Show2Num(u8 x, u16 y, u16 num, u8 len, u8 size, u8 mode);
/// Draws a NUL-terminated string in the 8 x 16 font (opaque) from controller point (x, y),
/// 8 pixels a character along X. Past MAX_CHAR_POSX it goes on at X 0, 16 further along Y;
/// past MAX_CHAR_POSY it clears the whole screen to white and goes on from (0, 0).
void LCD_ShowString(u8 x, u16 y, const u8* p);

#ifdef __cplusplus
}
#endif
