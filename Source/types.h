/// @file
/// Shared types, colours and build-time geometry of the tft32 firmware.
#pragma once

#include <stdint.h>

typedef uint8_t u8;    ///< 8 bits, unsigned: an argument of this type keeps the low 8 bits of what is passed
typedef uint16_t u16;  ///< 16 bits, unsigned: an argument of this type keeps the low 16 bits of what is passed
typedef uint32_t u32;  ///< 32 bits, unsigned

// Landscape screen as the user sees it; the controller's GRAM is 240 x 320.
#define LANDSCAPE 1  ///< the screen is used in landscape (320 wide, 240 high)
#define WIDTH 320    ///< screen columns, x 0-319
#define HEIGHT 240   ///< screen rows, y 0-239
#define BPP 16       ///< bits a pixel: RGB565

/// Packs 8-bit components into RGB565, keeping the high 5, 6 and 5 bits of red, green and
/// blue. A component outside 0-255 is not refused: its extra bits spill into its neighbours
/// (colour.h has the checked forms).
#define RGB2COL(red, green, blue) \
    ((((red) >> 3) << 11) | (((green) >> 2) << 5) | ((blue) >> 3))

// Named colours of the driver.
#define BLACK RGB2COL(0, 0, 0)  ///< red 0, green 0, blue 0 as RGB565
#define GRAY RGB2COL(146, 150, 146)  ///< red 146, green 150, blue 146 as RGB565
#define WHITE RGB2COL(255, 255, 255)  ///< red 255, green 255, blue 255 as RGB565
#define RED RGB2COL(255, 0, 0)  ///< red 255, green 0, blue 0 as RGB565
#define LIGHT_RED RGB2COL(240, 109, 72)  ///< red 240, green 109, blue 72 as RGB565
#define DARK_RED RGB2COL(120, 0, 0)  ///< red 120, green 0, blue 0 as RGB565
#define GREEN RGB2COL(0, 255, 0)  ///< red 0, green 255, blue 0 as RGB565
#define LIGHT_GREEN RGB2COL(56, 185, 120)  ///< red 56, green 185, blue 120 as RGB565
#define DARK_GREEN RGB2COL(0, 88, 32)  ///< red 0, green 88, blue 32 as RGB565
#define BLUE RGB2COL(0, 0, 255)  ///< red 0, green 0, blue 255 as RGB565
#define LIGHT_BLUE RGB2COL(0, 191, 240)  ///< red 0, green 191, blue 240 as RGB565
#define DARK_BLUE RGB2COL(0, 88, 120)  ///< red 0, green 88, blue 120 as RGB565
#define YELLOW RGB2COL(255, 255, 0)  ///< red 255, green 255, blue 0 as RGB565
#define LIGHT_YELLOW RGB2COL(255, 245, 104)  ///< red 255, green 245, blue 104 as RGB565
#define DARK_YELLOW RGB2COL(168, 160, 0)  ///< red 168, green 160, blue 0 as RGB565
#define MAGENTA RGB2COL(255, 0, 255)  ///< red 255, green 0, blue 255 as RGB565
#define CYAN RGB2COL(0, 255, 255)  ///< red 0, green 255, blue 255 as RGB565
#define BROWN RGB2COL(160, 124, 80)  ///< red 160, green 124, blue 80 as RGB565
#define SILVER RGB2COL(200, 204, 200)  ///< red 200, green 204, blue 200 as RGB565
#define GOLD RGB2COL(208, 204, 24)  ///< red 208, green 204, blue 24 as RGB565
#define PURPLE 0xF81F  ///< RGB565 0xF81F

#define Black 0x0000  ///< RGB565 0x0000
#define Navy 0x000F  ///< RGB565 0x000F
#define DarkGreen 0x03E0  ///< RGB565 0x03E0
#define DarkCyan 0x03EF  ///< RGB565 0x03EF
#define Maroon 0x7800  ///< RGB565 0x7800
#define Purple 0x780F  ///< RGB565 0x780F
#define Olive 0x7BE0  ///< RGB565 0x7BE0
#define LightGrey 0xC618  ///< RGB565 0xC618
#define DarkGrey 0x7BEF  ///< RGB565 0x7BEF
#define Blue 0x001F  ///< RGB565 0x001F
#define Green 0x07E0  ///< RGB565 0x07E0
#define Cyan 0x07FF  ///< RGB565 0x07FF
#define Red 0xF800  ///< RGB565 0xF800
#define Magenta 0xF81F  ///< RGB565 0xF81F
#define Yellow 0xFFE0  ///< RGB565 0xFFE0
#define White 0xFFFF  ///< RGB565 0xFFFF

#ifdef __cplusplus
static_assert(BLACK == 0x0000 && GRAY == 0x94B2 && WHITE == 0xFFFF, "colour table");
static_assert(RED == 0xF800 && LIGHT_RED == 0xF369 && DARK_RED == 0x7800, "colour table");
static_assert(GREEN == 0x07E0 && LIGHT_GREEN == 0x3DCF && DARK_GREEN == 0x02C4, "colour table");
static_assert(BLUE == 0x001F && LIGHT_BLUE == 0x05FE && DARK_BLUE == 0x02CF, "colour table");
static_assert(YELLOW == 0xFFE0 && LIGHT_YELLOW == 0xFFAD && DARK_YELLOW == 0xAD00, "colour table");
static_assert(MAGENTA == 0xF81F && CYAN == 0x07FF && BROWN == 0xA3EA, "colour table");
static_assert(SILVER == 0xCE79 && GOLD == 0xD663, "colour table");
static_assert(sizeof(u8) == 1 && sizeof(u16) == 2 && sizeof(u32) == 4, "fixed-width types");
static_assert(static_cast<char>(0xFF) > 0, "plain char must be unsigned (build with -funsigned-char)");
#endif
