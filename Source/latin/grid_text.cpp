// Grid text: 20 columns by 10 lines of opaque 16 x 24 cells, each sent to the controller
// as one windowed burst of 384 pixels.
#include "latin/grid_text.h"

#include "fonts/fonts.h"
#include "driver/registers.h"
#include "driver/pixels.h"

#include <stdint.h>

namespace {

constexpr unsigned kFirstCode = 0x20;
constexpr unsigned kGlyphCount = 112;  // codes 0x20-0x8F
constexpr unsigned kColumns = 20;
constexpr unsigned kCellPixelsPerRow = CHAR_W;

static_assert(sizeof(Font_24x16) / sizeof(Font_24x16[0]) == kGlyphCount * CHAR_H,
              "Font_24x16 holds 112 glyphs of CHAR_H row entries");
static_assert(CHAR_W == 16 && CHAR_H == 24, "grid cells are 16 x 24");

// Drawn for a code the font has no glyph for: a cell in the background colour, with the
// same bus traffic as a space.
constexpr int kBlankGlyph[CHAR_H] = {};

// The glyph of a character code; codes outside 0x20-0x8F get the blank cell instead of a
// read beyond the table.
const int* glyph_for(unsigned char code) {
    const u8 index = static_cast<u8>(code - kFirstCode);
    if (index >= kGlyphCount) return kBlankGlyph;
    return &Font_24x16[index * CHAR_H];
}

}  // namespace

extern "C" {

void LCD_DrawChar(unsigned int x, unsigned int y, const int* c) {
    const u16 ink = TextColor;
    const u16 paper = BackColor;
    // The cell covers GRAM X y..y+23 and Y 304-x..319-x. Only its part inside the clip
    // rectangle is sent; a cell inside it goes out whole.
    pixels::BlockCut cut;
    const int64_t first_column = int64_t{screen::width()} - 16 - x;
    if (!pixels::cut_block(y, CHAR_H, first_column, kCellPixelsPerRow, cut)) return;
    if (!cut.whole) {
        pixels::open_block_part(y, first_column, cut);
        for (unsigned row = cut.skip_lines; row < cut.skip_lines + cut.lines; ++row) {
            unsigned pattern = static_cast<unsigned>(c[row]) << (16 + cut.skip_columns);
            for (unsigned bit = 0; bit < cut.columns; ++bit, pattern <<= 1)
                bus::write_data((pattern & 0x80000000u) != 0 ? ink : paper);
        }
        wr_dat_stop();
        window::horizontal_first();
        return;  // the window stays on the part
    }
    const u16 first_x = static_cast<u16>(y);
    const u16 last_x = static_cast<u16>(y + (CHAR_H - 1));
    const u16 first_y = static_cast<u16>(static_cast<unsigned>(screen::width()) - 16u - x);
    const u16 last_y = static_cast<u16>(static_cast<unsigned>(screen::last_column()) - x);
    window::set(first_x, last_x, first_y, last_y);
    window::set_cursor(first_x, first_y);
    pixels::window_narrowed = true;

    // Each glyph row runs along GRAM Y (rightmost pixel, bit 15, first), so the address
    // must advance along Y first for the length of the burst.
    window::vertical_first();
    LCD_CS(0);
    LCD_WriteRAM_Prepare();
    wr_dat_start();
    for (unsigned row = 0; row < CHAR_H; ++row) {
        // Bit 15 first: each pass takes the top bit and shifts the next one up.
        unsigned pattern = static_cast<unsigned>(c[row]) << 16;
        for (unsigned bit = 0; bit < kCellPixelsPerRow; ++bit, pattern <<= 1) {
            bus::write_data((pattern & 0x80000000u) != 0 ? ink : paper);
        }
    }
    wr_dat_stop();
    window::horizontal_first();
    // The window stays on the cell.
}

void LCD_DisplayChar(unsigned int ln, unsigned int col, unsigned char c) {
    LCD_DrawChar(col * CHAR_W, ln * CHAR_H, glyph_for(c));
}

void LCD_DisplayString(unsigned int ln, unsigned int col, unsigned char* s) {
    LCD_WindowMax();
    // No wrap and no clipping: the caller keeps the string on its line.
    for (; *s != 0; ++s, ++col) {
        LCD_DisplayChar(ln, col, *s);
    }
}

void LCD_ClearLn(unsigned int ln) {
    unsigned char spaces[kColumns + 1];
    for (unsigned i = 0; i < kColumns; ++i) spaces[i] = ' ';
    spaces[kColumns] = 0;
    LCD_WindowMax();
    LCD_DisplayString(ln, 0, spaces);
}

}  // extern "C"
