// Pixel writes and reads, whole-screen fills and windowed rectangle fills.
#include "driver/pixels.h"

#include "driver/registers.h"

extern "C" {

u16 POINT_COLOR = 0x0000;
u16 BACK_COLOR = 0xFFFF;

// The first pixel write after DeviceCode changed: the look-up, then the write.
[[gnu::noinline]] static void write_pixel_at(window::CursorRegisters cursor, unsigned int x, unsigned int y, int color) {
    pixels::write_pixel(cursor, x, y, color);
}

// A command-set controller always comes here (its pair is never cached). Both ends are tail
// calls, so that this adds no frame under the glyph loops that call tftlcd_write_pixel.
[[gnu::noinline]] static void write_pixel_after_look_up(unsigned int x, unsigned int y, int color) {
    if (window::addressed_by_commands())
        return window::write_pixel_by_command(pixels::gram_x(y), x, static_cast<unsigned int>(color));
    return write_pixel_at(window::detail::look_up_cursor_registers(), x, y, color);
}

TFT32_RAMFUNC void tftlcd_write_pixel(unsigned int x, unsigned int y, int color) {
    // LCD_SetCursor, then the GRAM write, every step inline.
    window::CursorRegisters cursor;
    if (!window::cached_cursor_registers(cursor)) [[unlikely]]
        return write_pixel_after_look_up(x, y, color);
    pixels::write_pixel(cursor, x, y, color);
}

int tftlcd_read_pixel(int x, int y) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x >= WIDTH) x = WIDTH - 1;
    if (y > HEIGHT - 1) y = HEIGHT - 1;
    unsigned short by_command = 0;
    if (window::read_pixel_by_command(static_cast<unsigned int>(239 - y), static_cast<unsigned int>(x), by_command))
        return by_command;
    LCD_SetCursor(static_cast<u8>(239 - y), static_cast<u16>(x));
    LCD_CS(0);
    window::read_start();
    (void)rd_dat();  // the controller's first read after the index is a dummy
    const unsigned short color = rd_dat();
    LCD_CS(1);
    return color;
}

void tftlcd_clear(void) { LCD_Clear(0xFFFF); }

void tftlcd_fill(int color) { LCD_Clear(static_cast<unsigned short>(color)); }

void LCD_DrawPoint1(u16 x, u16 y, u16 color) {
    LCD_WindowMax();
    LCD_SetCursor(static_cast<u8>(x), y);
    LCD_CS(0);
    LCD_WriteRAM_Prepare();
    wr_dat_start();
    wr_dat_only(color);
    wr_dat_stop();
}

void LCD_DrawPoint(u16 x, u16 y) { LCD_DrawPoint1(x, y, POINT_COLOR); }

void LCD_Fill(u8 xsta, u16 ysta, u8 xend, u16 yend, u16 color) {
    window::set(xsta, xend, ysta, yend);
    LCD_SetCursor(xsta, ysta);
    LCD_CS(0);
    LCD_WriteRAM_Prepare();
    wr_dat_start();
    // A reversed range is empty. Taken as unsigned, its negative count would stream about
    // four billion pixels.
    const int lines = static_cast<int>(yend) - static_cast<int>(ysta) + 1;
    const int columns = static_cast<int>(xend) - static_cast<int>(xsta) + 1;
    const u32 count = (lines > 0 && columns > 0) ? static_cast<u32>(lines * columns) : 0u;
    bus::write_repeated(color, count);
    // The first window write ends the burst (wr_reg raises CS).
    LCD_WindowMax();
}

}  // extern "C"
