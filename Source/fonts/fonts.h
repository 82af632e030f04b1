/// @file
/// The constant font and joining tables (generated from the sources in fonts/).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Mixed Persian/Latin font: 183 glyphs x 16 row words (pixels 0-11, width 12-19).
extern const uint32_t font12x16[183][16];
/// Joining table: rows for codes 188-237; isolated, initial, final, medial, joins-prev, joins-next.
extern const unsigned char FAmap[50][6];
/// 16 x 24 grid-text font, codes 0x20-0x8F, 24 entries per glyph, bit 0 leftmost.
extern const int Font_24x16[2688];
/// @{
/// 6 x 12 and 8 x 16 small fonts, codes 0x20-0x7E, one byte per row, bit 0 leftmost.
extern const unsigned char asc2_1206[95][12];
extern const unsigned char asc2_1608[95][16];
/// @}

#ifdef __cplusplus
}
#endif

#define CHAR_H 24  ///< rows of a 16 x 24 grid-text cell
#define CHAR_W 16  ///< columns of a 16 x 24 grid-text cell
