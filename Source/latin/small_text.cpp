// Small-font characters, strings and numbers in controller coordinates, drawn point by
// point in the 6 x 12 and 8 x 16 fonts.
#include "latin/small_text.h"

#include "fonts/fonts.h"

namespace {

constexpr u8 kFirstCode = 0x20;
constexpr u8 kGlyphCount = 95;  // codes 0x20-0x7E
constexpr u8 kStringSize = 16;  // LCD_ShowString draws in the 8 x 16 font
constexpr u8 kStringAdvance = kStringSize / 2;

static_assert(sizeof(asc2_1206) == kGlyphCount * 12u && sizeof(asc2_1608) == kGlyphCount * 16u,
              "small fonts hold 95 glyphs of one byte per row");
static_assert(MAX_CHAR_POSX == 240 - 8 && MAX_CHAR_POSY == 320 - 16,
              "largest origins at which an 8 x 16 character still fits");

// The rows of one glyph of a small font. A code outside the font, or a row past the
// glyph's height (a size other than 12 or 16), reads as blank: the cell is drawn with the
// bus traffic of a space instead of reading outside the table.
class SmallGlyph {
public:
    SmallGlyph(u8 code, u8 size) {
        const u8 index = static_cast<u8>(code - kFirstCode);
        if (index >= kGlyphCount) return;
        if (size == 12) {
            rows_ = asc2_1206[index];
            height_ = sizeof(asc2_1206[0]);
        } else {
            rows_ = asc2_1608[index];
            height_ = sizeof(asc2_1608[0]);
        }
    }

    u8 row(unsigned pos) const { return pos < height_ ? rows_[pos] : 0; }

private:
    const unsigned char* rows_ = nullptr;
    unsigned height_ = 0;
};

// Digit `place` places from the right of `num`, dividing by mypow(10, place). Past 10^31
// that power wraps to 0 modulo 2^32; such a place holds no digit of a 32-bit value, so it
// reads 0 instead of dividing by zero.
u32 decimal_digit(u32 num, u8 place) {
    const u32 divisor = mypow(10, place);
    return divisor == 0 ? 0 : (num / divisor) % 10;
}

// Origin of the field's t-th cell, handed on as 8 bits (it wraps past 255).
u8 field_position(u8 x, u8 t, u8 size) { return static_cast<u8>(x + t * (size / 2)); }

}  // namespace

extern "C" {

void LCD_ShowChar(u8 x, u16 y, u8 num, u8 size, u8 mode) {
    if (x > MAX_CHAR_POSX || y > MAX_CHAR_POSY) return;
    const u8 width = static_cast<u8>(size / 2);

    // The cell window and address are set, but every point below opens the full window and
    // addresses itself.
    window::set(x, static_cast<u16>(x + width - 1), y, static_cast<u16>(y + size - 1));
    LCD_SetCursor(x, y);
    LCD_CS(0);  // an index write is CS-framed like every other access
    LCD_WriteRAM_Prepare();
    LCD_CS(1);

    // The colours are read once: after each point's call they would be read again.
    const u16 ink = POINT_COLOR;
    const u16 paper = BACK_COLOR;
    const SmallGlyph glyph(num, size);
    for (unsigned pos = 0; pos < size; ++pos) {
        // A glyph row has 8 bits; columns past them (sizes beyond the fonts') are paper.
        unsigned pattern = glyph.row(pos);
        const u16 row_y = static_cast<u16>(y + pos);
        if (mode == 0) {
            for (unsigned t = 0; t < width; ++t, pattern >>= 1)
                LCD_DrawPoint1(static_cast<u16>(x + t), row_y, (pattern & 1u) ? ink : paper);
        } else {
            // Overlay: the ink points only; a row without ink costs nothing, and its scan ends
            // at its last ink column.
            for (unsigned t = 0; pattern != 0 && t < width; ++t, pattern >>= 1)
                if (pattern & 1u) LCD_DrawPoint1(static_cast<u16>(x + t), row_y, ink);
        }
    }
    LCD_WindowMax();
}

u32 mypow(u8 m, u8 n) {
    u32 result = 1;
    while (n-- > 0) result *= m;
    return result;
}

void LCD_ShowNum(u8 x, u16 y, u32 num, u8 len, u8 size) {
    bool enshow = false;  // a significant digit has been drawn
    for (u8 t = 0; t < len; ++t) {
        const u32 digit = decimal_digit(num, static_cast<u8>(len - t - 1));
        const u8 position = field_position(x, t, size);
        if (!enshow && t < len - 1) {
            if (digit == 0) {
                // Leading zero: an overlay space, which leaves the cell as it is.
                LCD_ShowChar(position, y, ' ', size, 1);
                continue;
            }
            enshow = true;
        }
        LCD_ShowChar(position, y, static_cast<u8>('0' + digit), size, 0);
    }
}

void LCD_Show2Num(u8 x, u16 y, u16 num, u8 len, u8 size, u8 mode) {
    for (u8 t = 0; t < len; ++t) {
        const u32 digit = decimal_digit(num, static_cast<u8>(len - t - 1));
        LCD_ShowChar(field_position(x, t, size), y, static_cast<u8>('0' + digit), size, mode);
    }
}

void LCD_ShowString(u8 x, u16 y, const u8* p) {
    for (; *p != 0; ++p) {
        if (x > MAX_CHAR_POSX) {
            x = 0;
            y = static_cast<u16>(y + kStringSize);
        }
        if (y > MAX_CHAR_POSY) {
            x = 0;
            y = 0;
            LCD_Clear(0xFFFF);
        }
        LCD_ShowChar(x, y, *p, kStringSize, 0);
        x = static_cast<u8>(x + kStringAdvance);
    }
}

}  // extern "C"
