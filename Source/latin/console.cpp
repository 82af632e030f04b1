// A 40 x 15 console of 8 x 16 cells and labelled push buttons, in screen coordinates,
// drawn pixel by pixel with the ASCII glyphs of the mixed 12 x 16 font.
#include "latin/console.h"

#include <stdint.h>

#include "graphics/saturating.h"

#include "fonts/fonts.h"
#include "graphics/shapes.h"

extern "C" {
int x_text = 0;
int y_text = 0;
}

namespace {

constexpr int kColumns = 40;
constexpr int kLines = 15;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr unsigned kGlyphCount = sizeof(font12x16) / sizeof(font12x16[0]);

static_assert(kGlyphCount == 183, "font12x16 holds 183 glyphs");
static_assert(sizeof(font12x16[0]) / sizeof(font12x16[0][0]) == kCellHeight, "16 row words a glyph");
static_assert(kColumns * kCellWidth == WIDTH && kLines * kCellHeight == HEIGHT, "the grid fills the screen");
static_assert(HEIGHT % kCellWidth == 0 && WIDTH % kCellHeight == 0, "and the portrait screen");

// The grid of the logical screen: 40 x 15 in landscape, 30 x 20 in portrait.
int columns() { return screen::width() / kCellWidth; }
int lines() { return screen::height() / kCellHeight; }

// Button colours (RGB565).
constexpr int kUpperFill = 0xE6FC;   // light grey
constexpr int kLowerFill = 0xBE17;   // mid grey
constexpr int kOuterFrame = 0x0000;  // black, one pixel outside the button
constexpr int kEdgeFrame = 0x9203;   // brown, on the button's edge
constexpr int kInnerFrame = 0xDDC7;  // amber, one pixel inside the edge

// Row r of a glyph in the fixed-cell reading: the low 8 bits of the row word, bit 7 on
// the cell's leftmost column. A code beyond the font reads as blank, so it draws like a
// space instead of reading past the table.
u8 cell_row(unsigned char code, int r) {
    if (code >= kGlyphCount) return 0;
    return static_cast<u8>(font12x16[code][r] & 0xFFu);
}

bool cell_ink(u8 row, int k) { return ((row >> (7 - k)) & 1u) != 0; }

// Past the last column to the next line, past the last line back to the top; nothing is
// cleared or scrolled.
void advance_cursor() {
    x_text += 1;
    if (x_text >= columns()) {
        x_text = 0;
        y_text += 1;
        if (y_text >= lines()) y_text = 0;
    }
}

// Remainder of value / count in 0..count-1, for negative values too.
int wrap_into(int value, int count) {
    const int r = value % count;
    return r < 0 ? r + count : r;
}

}  // namespace

extern "C" {

// Moves the console cursor. A position outside the 40 x 15 grid (30 x 20 in portrait) is
// wrapped into it, the column modulo 40 and the line modulo 15 independently (negative values from the far
// edge: -1 is column 39, line 14), so the next character always lands on the screen.
void tftlcd_gotoxy(int x, int y) {
    x_text = wrap_into(x, columns());
    y_text = wrap_into(y, lines());
}

void tftlcd_putchar(char character, int forground_color, int background_color, int transparent_mode) {
    const unsigned char code = static_cast<unsigned char>(character);
    // Unsigned, so a cursor set directly to a wild value cannot overflow; the pixel writer
    // cuts the coordinates to the controller's widths.
    const unsigned left = static_cast<unsigned>(x_text) * kCellWidth;
    const unsigned top = static_cast<unsigned>(y_text) * kCellHeight;
    if (transparent_mode == 0) {
        // Opaque: each row of the cell one run, cut to the clip rectangle.
        int64_t first = left, last = int64_t{left} + kCellWidth - 1;
        if (!clip::cut(first, last, clip::area.left, clip::right())) return advance_cursor();
        pixels::RowRuns runs;
        const unsigned short ink = static_cast<unsigned short>(forground_color);
        const unsigned short paper = static_cast<unsigned short>(background_color);
        for (int r = 0; r < kCellHeight; ++r) {
            const int64_t py = int64_t{top} + r;
            if (py < clip::area.top || py > clip::bottom()) continue;
            const u8 row = cell_row(code, r);
            runs.begin(static_cast<int>(first), static_cast<int>(py));
            for (int64_t px = first; px <= last; ++px)
                bus::write_data(cell_ink(row, static_cast<int>(px - left)) ? ink : paper);
            runs.end();
        }
        return advance_cursor();
    }
    for (int length_counter = 0; length_counter < kCellHeight; ++length_counter) {
        const u8 character_segment_data = cell_row(code, length_counter);
        const unsigned py = top + static_cast<unsigned>(length_counter);
        for (int width_counter = 0; width_counter < kCellWidth; ++width_counter) {
            const unsigned px = left + static_cast<unsigned>(width_counter);
            int color;
            if (cell_ink(character_segment_data, width_counter)) {
                color = forground_color;
            } else if (transparent_mode == 0) {
                color = background_color;
            } else {
                // Transparent: the pixel is written back with the colour it has.
                color = tftlcd_read_pixel(static_cast<int>(px), static_cast<int>(py));
            }
            tftlcd_write_pixel(px, py, color);
        }
    }

    advance_cursor();
}

void tftlcd_putsf(const char* string, int forground_color, int background_color, int transparent_mode) {
    // Control characters are not interpreted: each byte is drawn as the glyph it indexes.
    for (; *string != 0; ++string) {
        tftlcd_putchar(*string, forground_color, background_color, transparent_mode);
    }
}

void tftlcd_puts(char* string, int forground_color, int background_color, int transparent_mode) {
    tftlcd_putsf(string, forground_color, background_color, transparent_mode);
}

void tftlcd_draw_button(int x0, int y0, int x1, int y1, int font_color, char* string) {
    // Formed in 64 bits and held inside the int range, so a button near the ends of the range
    // stays defined; for every button on or near the screen these are the plain int values.
    const int m = saturating_move(y0, (static_cast<int64_t>(y1) - y0) / 2);  // the middle row, painted by the lower half
    tftlcd_draw_rectangle(x0, y0, x1, m, 1, kUpperFill);
    tftlcd_draw_rectangle(x0, m, x1, y1, 1, kLowerFill);
    tftlcd_draw_rectangle(saturating_move(x0, -1), saturating_move(y0, -1), saturating_move(x1, 1),
                          saturating_move(y1, 1), 0, kOuterFrame);
    tftlcd_draw_rectangle(x0, y0, x1, y1, 0, kEdgeFrame);
    tftlcd_draw_rectangle(saturating_move(x0, 1), saturating_move(y0, 1), saturating_move(x1, -1),
                          saturating_move(y1, -1), 0, kInnerFrame);

    // One more than the label's length (8 bits): the + 4 below balances the extra cell.
    u8 s = 0;
    for (const char* p = string; *p != 0; ++p) ++s;
    if (s != 0) s = static_cast<u8>(s + 1);

    const int64_t left = int64_t{x0} + 4 + (int64_t{x1} - x0 - int64_t{kCellWidth} * s) / 2;
    const int64_t top = int64_t{m} - 6;
    // Ink only, so the button shows through; the label is not clipped to the button. The
    // pixel writer takes its coordinates as unsigned, as a cast of the int sums would give.
    int64_t xx = left;
    for (const char* p = string; *p != 0; ++p, xx += kCellWidth) {
        const unsigned char code = static_cast<unsigned char>(*p);
        for (int r = 0; r < kCellHeight; ++r) {
            const u8 row = cell_row(code, r);
            for (int j = 0; j < kCellWidth; ++j) {
                if (cell_ink(row, j)) {
                    tftlcd_write_pixel(static_cast<unsigned>(xx + j), static_cast<unsigned>(top + r), font_color);
                }
            }
        }
    }
}

}  // extern "C"
