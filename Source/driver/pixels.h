// Pixel access and area fills, in screen coordinates (tftlcd_) and controller
// coordinates (LCD_).
#pragma once

#include "driver/controller.h"

#ifdef __cplusplus
extern "C" {
#endif

// Pen colour of the LCD_ point operations and small fonts; black at start-up.
extern u16 POINT_COLOR;
// Background colour of opaque small-font characters; white at start-up.
extern u16 BACK_COLOR;

void tftlcd_write_pixel(unsigned int x, unsigned int y, int color);
int tftlcd_read_pixel(int x, int y);
void tftlcd_clear(void);
void tftlcd_fill(int color);
void LCD_DrawPoint(u16 x, u16 y);
void LCD_DrawPoint1(u16 x, u16 y, u16 color);
void LCD_Fill(u8 xsta, u16 ysta, u8 xend, u16 yend, u16 color);

#ifdef __cplusplus
}

#include "driver/controller_table.h"
#include "driver/registers.h"

namespace pixels {

// Screen (x, y) is GRAM X = 239 - y, Y = x, cut to 8 and 16 bits, no clipping.
constexpr unsigned int gram_x(unsigned int y) { return (239u - y) & 0xFFu; }

// What tftlcd_write_pixel does on a register-indexed controller, inline. `cursor` is a pair
// window::cached_cursor_registers() found (never the command-set controllers' none).
[[gnu::always_inline]] inline void write_pixel(window::CursorRegisters cursor, unsigned int x, unsigned int y,
                                               int color) {
    bus::write_point({cursor.x, cursor.y, reg::GRAM_DATA}, gram_x(y), x, static_cast<unsigned int>(color));
}

// The same write for the loops that write many single pixels (glyph stamps), on a
// register-indexed controller (window::addressed_by_commands() false), given the GRAM
// X (gram_x(y)) a row of them shares: `cursor` looked up once, the constants of the bus kept
// in registers from pixel to pixel.
[[gnu::always_inline]] inline void write_pixel_in_loop(window::CursorRegisters cursor, unsigned int x,
                                                       unsigned int gram_x_of_row, int color) {
    bus::write_point_in_loop({cursor.x, cursor.y, reg::GRAM_DATA}, gram_x_of_row, x,
                             static_cast<unsigned int>(color));
}

}  // namespace pixels
#endif
