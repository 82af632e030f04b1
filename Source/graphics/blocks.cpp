// Blocks of pixels: the bar graph, bitmaps, pictures and the colour test pattern.
#include "graphics/blocks.h"

#include "driver/registers.h"
#include "driver/text_colors.h"

namespace {

// Lines of one grid-text cell: the bar graph's window is always this tall.
constexpr unsigned int kCharHeight = 24;
// Pixels of a full-screen picture and its row stride.
constexpr unsigned int kFramePixels = 76800;
constexpr unsigned int kPictureStride = 240;
static_assert(kFramePixels == static_cast<unsigned int>(WIDTH) * HEIGHT, "a picture fills the GRAM");
// Words of the picture header ahead of the pixels: width, height.
constexpr unsigned int kPictureHeader = 2;

// Opens the GRAM write burst of a window block. The blocks send each line along the
// vertical address, so the entry mode advances vertically first until close_block.
void open_block() {
    window::vertical_first();
    LCD_CS(0);
    LCD_WriteRAM_Prepare();
    wr_dat_start();
}

// The window stays on the block.
void close_block() {
    wr_dat_stop();
    window::horizontal_first();
    pixels::window_narrowed = true;
}

// The block's part inside the clip rectangle (pixels::cut_block), its lines from `first_line`.
bool cut_block(unsigned int first_line, unsigned int lines, int64_t first_column, unsigned int columns,
               pixels::BlockCut& cut) {
    cut.whole = false;
    return pixels::cut_block(first_line, lines, first_column, columns, cut);
}

// The window of a block of grid width `w` at grid column `x`, `lines` lines from
// `first_line`; returns its first vertical address x' = 320 - x - w. An empty block (no
// column or no line) would program an inverted window, whose meaning the controllers leave
// open: it gets the full window instead, and sends no pixel.
unsigned int set_block_window(unsigned int x, unsigned int w, unsigned int first_line, unsigned int lines) {
    const unsigned int first_column = static_cast<unsigned int>(screen::width()) - x - w;
    if (w == 0 || lines == 0) {
        LCD_WindowMax();
        return first_column;
    }
    window::set(static_cast<u16>(first_line), static_cast<u16>(first_line + lines - 1),
                static_cast<u16>(first_column), static_cast<u16>(first_column + w - 1));
    return first_column;
}

// RGB565 of the test pattern from 8-bit-scaled components (missing ones are 0).
constexpr int pattern_color(int red, int green, int blue) {
    return ((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3);
}
static_assert(pattern_color(160 * 239 / 150, 0, 0) == 0xF800, "the ramps start at full red");
static_assert(pattern_color(0, 159 * 239 / 150, 0) == 0x07E0, "and reach full green");

}  // namespace

extern "C" {

void LCD_Bargraph(unsigned int x, unsigned int y, unsigned int w, unsigned int h, unsigned int val) {
    const unsigned int filled = (val * w) >> 10;  // val on a scale of 1024
    // Each line from the last column to the first (the burst runs up the vertical address):
    // the columns at or past `filled` in the background colour, then the filled ones.
    const unsigned int background = w > filled ? w - filled : 0;
    const unsigned int bar = w - background;
    pixels::BlockCut cut;
    const int64_t first_column = int64_t{screen::width()} - x - w;
    // Lines past the window's height wrap onto its first ones, with the same words.
    const unsigned int lines = h < kCharHeight ? h : kCharHeight;
    if (cut_block(y, lines, first_column, w, cut) && !cut.whole) {
        pixels::open_block_part(y, first_column, cut);
        const unsigned int first = cut.skip_columns, last = cut.skip_columns + cut.columns;  // [first, last)
        const unsigned int paper = background < first ? 0 : (background < last ? background : last) - first;
        for (unsigned int i = 0; i < cut.lines; ++i) {
            bus::write_repeated(BackColor, paper);
            bus::write_repeated(TextColor, cut.columns - paper);
        }
        close_block();
        return;
    }
    if (w != 0 && lines != 0 && !cut.whole) return;  // nothing of it inside
    set_block_window(x, w, y, kCharHeight);
    window::set_cursor(y, static_cast<unsigned int>(first_column));
    open_block();
    for (unsigned int i = 0; i < h; ++i) {
        bus::write_repeated(BackColor, background);
        bus::write_repeated(TextColor, bar);
    }
    close_block();
}

void LCD_Bitmap(unsigned int x, unsigned int y, unsigned int w, unsigned int h, unsigned char* bitmap) {
    // Each stored row from its last pixel to its first; the array is 2-byte aligned.
    const unsigned short* bitmap_ptr = reinterpret_cast<const unsigned short*>(bitmap);
    pixels::BlockCut cut;
    const int64_t first_column = int64_t{screen::width()} - x - w;
    if (cut_block(y, h, first_column, w, cut) && !cut.whole) {
        pixels::open_block_part(y, first_column, cut);
        // Word k of line i is bitmap[i w + w - 1 - k].
        const unsigned int last_word = cut.skip_columns + cut.columns - 1;
        for (unsigned int i = cut.skip_lines; i < cut.skip_lines + cut.lines; ++i)
            bus::write_descending(bitmap_ptr + i * w + (w - 1 - last_word), cut.columns);
        close_block();
        return;
    }
    if (w != 0 && h != 0 && !cut.whole) return;
    set_block_window(x, w, y, h);
    window::set_address(y, static_cast<unsigned int>(first_column));
    open_block();
    for (unsigned int i = 0; i < h; ++i) {
        bus::write_descending(bitmap_ptr + i * w, w);
    }
    close_block();
}

void LCD_Bmp(unsigned int x, unsigned int y, unsigned int w, unsigned int h, unsigned char* bmp) {
    // The whole array in reverse memory order: rows stored bottom first stand upright.
    const unsigned short* bitmap_ptr = reinterpret_cast<const unsigned short*>(bmp);
    pixels::BlockCut cut;
    const int64_t first_column = int64_t{screen::width()} - x - w;
    if (cut_block(y, h, first_column, w, cut) && !cut.whole) {
        pixels::open_block_part(y, first_column, cut);
        // Word k of line i is bmp[w h - 1 - (i w + k)].
        const unsigned int last_word = cut.skip_columns + cut.columns - 1;
        for (unsigned int i = cut.skip_lines; i < cut.skip_lines + cut.lines; ++i)
            bus::write_descending(bitmap_ptr + (w * h - 1 - (i * w + last_word)), cut.columns);
        close_block();
        return;
    }
    if (w != 0 && h != 0 && !cut.whole) return;
    set_block_window(x, w, y, h);
    window::set_address(y, static_cast<unsigned int>(first_column));
    open_block();
    bus::write_descending(bitmap_ptr, w * h);
    close_block();
}

void LCD_write_pic(int x0, int y0, const unsigned short* image) {
    // Function-static counters, as the picture writer has always kept them: they hold their
    // last values between calls. The header bounds these absolute counters, not the offsets.
    static unsigned int x = 0;
    static unsigned int y = 0;
    const unsigned int width = image[0];
    const unsigned int height = image[1];
    for (y = static_cast<unsigned int>(y0); y < 320 && y < height; ++y) {
        for (x = static_cast<unsigned int>(x0); x < 240 && x < width; ++x) {
            const unsigned int offset = (y - static_cast<unsigned int>(y0)) * kPictureStride +
                                        (x - static_cast<unsigned int>(x0));
            LCD_SetTextColor(image[kPictureHeader + offset]);
            tftlcd_write_pixel(static_cast<unsigned int>(screen::last_column()) - x, y, TextColor);
        }
    }
}

void LCD_write_pic_fast(int x0, int y0, const unsigned short* image) {
    (void)x0;  // the frame always fills the whole GRAM in address order
    (void)y0;
    if (clip::is_empty()) return;
    const unsigned short* const frame = image + kPictureHeader;
    if (!clip::is_whole_screen()) {
        // Only the clip rectangle's part of the frame: in address order, each line (one
        // screen column, as many words as the screen has rows) cut to the clip rectangle's rows.
        const unsigned int stride = static_cast<unsigned int>(screen::height());
        const unsigned int first_x = static_cast<unsigned int>(screen::last_row() - clip::bottom());
        const unsigned int last_x = static_cast<unsigned int>(screen::last_row() - clip::area.top);
        const unsigned int first_y = static_cast<unsigned int>(clip::area.left);
        const unsigned int last_y = static_cast<unsigned int>(clip::right());
        window::set(static_cast<u16>(first_x), static_cast<u16>(last_x), static_cast<u16>(first_y),
                    static_cast<u16>(last_y));
        window::set_address(first_x, first_y);
        LCD_CS(0);
        LCD_WriteRAM_Prepare();
        wr_dat_start();
        for (unsigned int line = first_y; line <= last_y; ++line)
            bus::write_ascending(frame + line * stride + first_x, last_x - first_x + 1);
        wr_dat_stop();
        LCD_WindowMax();
        return;
    }
    LCD_WindowMax();
    LCD_SetCursor(0, 0);
    LCD_CS(0);
    LCD_WriteRAM_Prepare();
    wr_dat_start();
    bus::write_ascending(frame, kFramePixels);
    wr_dat_stop();
}

void tftlcd_pattern(void) {
    // Upper band: red fading into green down the rows; lower band: green into blue. Each
    // row runs from column 239 (black) to column 0 (brightest).
    for (int b = 0; b < 160; ++b) {
        for (int a = 239; a >= 0; --a) {
            const int R = (160 - b) * (239 - a) / 150;
            const int G = b * (239 - a) / 150;
            tftlcd_write_pixel(static_cast<unsigned int>(a), static_cast<unsigned int>(b), pattern_color(R, G, 0));
        }
    }
    for (int b = 0; b < 160; ++b) {
        for (int a = 239; a >= 0; --a) {
            const int G = (160 - b) * (239 - a) / 150;
            const int B = b * (239 - a) / 150;
            tftlcd_write_pixel(static_cast<unsigned int>(a), static_cast<unsigned int>(b + 160),
                               pattern_color(0, G, B));
        }
    }
}

}  // extern "C"
