/// @file
/// RGB565 images drawn upright in screen coordinates, clipped: the call for the pictures that
/// `tft32 image --format rgb565` converts (docs/image-formats.md).
#pragma once

#include "driver/pixels.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Draws the `width` x `height` image `pixels` (RGB565, rows top first, each left to right,
/// in the processor's byte order) with its top-left pixel at screen (x, y): x grows to the
/// right, y downwards, as for every tftlcd_ operation. Only the part on the screen is drawn
/// (nothing outside it, nothing wraps), and only that part is read; the rest of the image and
/// positions far off the screen are fine. A width or height of 0 or less draws nothing.
/// One GRAM window and one burst: each visible row is a run of bare data writes. Afterwards
/// the full window and the entry mode of LCD_Init are back.
void tftlcd_draw_image(int x, int y, int width, int height, const unsigned short* pixels);

#ifdef __cplusplus
}
#endif
