// RGB565 images through one window and one burst, clipped to the drawable area.
#include "graphics/image.h"

#include "driver/registers.h"

namespace {

// A rectangle of screen pixels, [left, right) x [top, bottom).
struct Area {
    int left, top, right, bottom;
};

// The part of the screen a drawing may touch: the clip rectangle.
Area drawable_area() {
    return {clip::area.left, clip::area.top, clip::area.left + static_cast<int>(clip::area.columns),
            clip::area.top + static_cast<int>(clip::area.rows)};
}

// Low end, high end of the span [start, start + length) inside [low, high), in 64 bits so
// that no position or size overflows; empty when high end <= low end.
struct Span {
    long long first, end;
};
Span clipped(int start, int length, int low, int high) {
    const long long first = start < low ? low : start;
    const long long end = static_cast<long long>(start) + length > high ? high : static_cast<long long>(start) + length;
    return {first, end};
}

}  // namespace

extern "C" void tftlcd_draw_image(int x, int y, int width, int height, const unsigned short* pixels) {
    if (width <= 0 || height <= 0 || pixels == nullptr) return;
    const Area area = drawable_area();
    const Span columns = clipped(x, width, area.left, area.right);
    const Span rows = clipped(y, height, area.top, area.bottom);
    if (columns.first >= columns.end || rows.first >= rows.end) return;
    const int left = static_cast<int>(columns.first), right = static_cast<int>(columns.end) - 1;
    const int top = static_cast<int>(rows.first), bottom = static_cast<int>(rows.end) - 1;

    // Screen (x, y) is line height - 1 - y, address x. Advancing along the address first,
    // the burst runs each screen row left to right, from the bottom row up: every row is a
    // run of the image's memory.
    const int last_row = screen::last_row();
    window::set(static_cast<u16>(last_row - bottom), static_cast<u16>(last_row - top), static_cast<u16>(left),
                static_cast<u16>(right));
    window::set_address(static_cast<unsigned int>(last_row - bottom), static_cast<unsigned int>(left));
    window::vertical_first();
    LCD_CS(0);
    LCD_WriteRAM_Prepare();
    wr_dat_start();
    const unsigned long visible = static_cast<unsigned long>(right - left + 1);
    for (int row = bottom; row >= top; --row) {
        const unsigned long offset = static_cast<unsigned long>(row - y) * static_cast<unsigned long>(width) +
                                     static_cast<unsigned long>(left - x);
        bus::write_ascending(pixels + offset, visible);
    }
    wr_dat_stop();
    window::horizontal_first();
    LCD_WindowMax();
}
