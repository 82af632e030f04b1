/// @file
/// Right-to-left line layout of mixed Persian and Latin single-byte text, with shaping.
#pragma once

#include "persian/rasteriser.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Draws the single-byte text `string` (from unicode2ascii) at the pen, right to left, at
/// `size`: Persian letters take their joining forms, Latin runs and digits are laid out left to
/// right inside the line, and the pen moves left as it goes, breaking lines at the screen's
/// left edge. Characters the single-byte table has no byte for draw as other glyphs: `tft32
/// text --single-byte` lists them. The Unicode path (tft32_text) draws every character as
/// itself.
void tftlcd_putsf_mix(const unsigned char* string, int size);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
namespace persian {
/// The glyph index the single-byte layout draws for `byte` standing alone, with no letter on
/// either side: the byte itself for Latin and control bytes (0-128), a Persian letter's
/// isolated form, or an index past the font (the substitute box) for a byte above 128 that
/// has no joining-table row. Tools derive from it what the single-byte path draws.
unsigned char isolated_glyph_of_byte(unsigned char byte);
}  // namespace persian
#endif
