/// @file
/// A proportional bitmap font as `tft32 font` writes it from a TrueType, OpenType or BDF font:
/// per-glyph advance, bearings and ink box, the line's ascent and descent, and the ink at 1, 2
/// or 4 bits a pixel. Plain constant data; the Unicode text path draws it (unicode/font.h).
#pragma once

#include <stdint.h>

namespace fonts {

/// A glyph's key in its font: the code point and the joining form it draws (0 isolated, also
/// every character that does not join; 1 final, 2 initial, 3 medial). A presentation form of
/// the font is keyed by the letter it is a form of.
constexpr uint32_t glyph_key(char32_t cp, unsigned form) { return static_cast<uint32_t>(cp) << 2 | (form & 3u); }

/// One glyph. Its ink is a box of width x height pixels, row by row from the top, each pixel
/// bits_per_pixel bits (most significant bits first within a byte), rows not padded; the box
/// starts at a byte. 0 is no ink; the largest value full ink.
struct BitmapGlyph {
    uint32_t bitmap : 24;  ///< byte offset of the box in the font's bitmaps
    uint32_t advance : 8;  ///< pixels the pen moves (0: a combining mark, drawn over its letter)
    /// @{
    /// The ink box's size in pixels (0 x 0: no ink, as for a space).
    uint8_t width, height;
    /// @}
    int8_t left;  ///< columns from the pen's position to the box's left column
    int8_t top;   ///< rows from the baseline up to the box's top row (the row just above the baseline is 1)
};
static_assert(sizeof(BitmapGlyph) == 8, "eight bytes a glyph");

/// A whole font: its glyphs sorted by key, their ink, and the line's measures.
struct BitmapFont {
    uint8_t bits_per_pixel;  ///< 1, 2 or 4
    uint8_t ascent;          ///< rows of a line above the baseline
    uint8_t descent;         ///< rows of a line below it; a line is ascent + descent rows
    uint8_t em;              ///< the size it was rasterised at, in pixels per em
    uint16_t glyph_count;  ///< the entries of keys and glyphs
    const uint32_t* keys;  ///< glyph_key of each glyph, strictly ascending
    const BitmapGlyph* glyphs;  ///< the glyph of each key, in the same order
    const uint8_t* bitmaps;     ///< every glyph's ink box, at its BitmapGlyph::bitmap offset
    uint32_t bitmap_bytes;      ///< the size of bitmaps
};

/// The glyph keyed `key`, or nullptr.
constexpr const BitmapGlyph* find_glyph(const BitmapFont& font, uint32_t key) {
    int low = 0, high = font.glyph_count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (font.keys[middle] < key)
            low = middle + 1;
        else
            high = middle;
    }
    return low < font.glyph_count && font.keys[low] == key ? &font.glyphs[low] : nullptr;
}

/// The ink value of pixel (x, y) of `glyph`'s box (no range check: 0 <= x < width, 0 <= y < height).
constexpr unsigned glyph_pixel(const BitmapFont& font, const BitmapGlyph& glyph, int x, int y) {
    const unsigned bpp = font.bits_per_pixel;
    const uint32_t bit = (static_cast<uint32_t>(y) * glyph.width + static_cast<uint32_t>(x)) * bpp;
    const uint8_t byte = font.bitmaps[glyph.bitmap + bit / 8];
    return (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
}

/// The bytes a glyph's box takes.
constexpr uint32_t glyph_bytes(const BitmapFont& font, const BitmapGlyph& glyph) {
    return (static_cast<uint32_t>(glyph.width) * glyph.height * font.bits_per_pixel + 7) / 8;
}

/// The rules every generated table keeps (its static_asserts): keys ascending, each box inside
/// the bitmaps, a supported depth.
template <int N>
constexpr bool is_well_formed(const BitmapFont& font, const uint32_t (&keys)[N]) {
    if (font.bits_per_pixel != 1 && font.bits_per_pixel != 2 && font.bits_per_pixel != 4) return false;
    if (font.glyph_count != N || font.keys != keys) return false;
    for (int i = 0; i < N; ++i) {
        if (i > 0 && keys[i - 1] >= keys[i]) return false;
        if (font.glyphs[i].bitmap + glyph_bytes(font, font.glyphs[i]) > font.bitmap_bytes) return false;
    }
    return true;
}

}  // namespace fonts
