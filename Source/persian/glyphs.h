/// @file
/// Glyph look-up shared by the rasteriser and the line layout (not part of the public API).
#pragma once

#include "fonts/fonts.h"
#include "types.h"

namespace persian {

/// font12x16 holds glyphs 0-182; the joining table also names indices above that.
inline constexpr int kGlyphCount = 183;
inline constexpr int kGlyphRows = 16;  ///< row words of a glyph

/// @{
/// Row 0 carries the advance width, rows 1-15 the measuring width (bits 12-19).
constexpr int advance_width(const uint32_t* rows) { return static_cast<int>((rows[0] >> 12) & 0xFF); }
constexpr int measuring_width(const uint32_t* rows) { return static_cast<int>((rows[1] >> 12) & 0xFF); }
/// @}

/// Whether a glyph advancing `advance` columns at `size` takes the pen from `x_font` past the
/// left edge of a screen `width` wide, so that the rasteriser starts a new line after it.
/// 64-bit: no size overflows.
constexpr bool passes_left_edge(int x_font, int size, int advance, int width) {
    return static_cast<int64_t>(x_font) + static_cast<int64_t>(size) * advance >= width;
}

/// What an index with no glyph in the font draws: a hollow box of a capital's height in an
/// 8-column cell (advance and measure 8, like a Latin letter), so a missing letter shows as a
/// box instead of vanishing or borrowing another letter's shape.
inline constexpr uint32_t kMissingGlyph[kGlyphRows] = {
    0x8000, 0x8000, 0x807E, 0x8042, 0x8042, 0x8042, 0x8042, 0x8042,
    0x8042, 0x8042, 0x8042, 0x807E, 0x8000, 0x8000, 0x8000, 0x8000,
};

/// The substitute box's own rules: width 8 in every row, its ink inside that width.
constexpr bool missing_glyph_is_well_formed() {
    for (int r = 0; r < kGlyphRows; ++r) {
        if (((kMissingGlyph[r] >> 12) & 0xFF) != 8) return false;
        if ((kMissingGlyph[r] & 0xFFF) >> 8) return false;  // no ink at or beyond the width
        if (kMissingGlyph[r] >> 20) return false;
    }
    return true;
}
static_assert(missing_glyph_is_well_formed(), "substitute glyph: width 8 in every row, ink inside it");

/// The 16 row words to draw for glyph `index`; never outside the font.
inline const uint32_t* glyph_rows(u8 index) {
    return index < kGlyphCount ? font12x16[index] : kMissingGlyph;
}

}  // namespace persian
