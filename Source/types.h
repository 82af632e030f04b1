// Shared types, colours and build-time geometry of the tft32 firmware.
#pragma once

#include <stdint.h>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;

// Landscape screen as the user sees it; the controller's GRAM is 240 x 320.
#define LANDSCAPE 1
#define WIDTH 320
#define HEIGHT 240
#define BPP 16

// Packs 8-bit components into RGB565.
#define RGB2COL(red, green, blue) \
    ((((red) >> 3) << 11) | (((green) >> 2) << 5) | ((blue) >> 3))

// Named colours of the driver.
#define BLACK RGB2COL(0, 0, 0)
#define GRAY RGB2COL(146, 150, 146)
#define WHITE RGB2COL(255, 255, 255)
#define RED RGB2COL(255, 0, 0)
#define LIGHT_RED RGB2COL(240, 109, 72)
#define DARK_RED RGB2COL(120, 0, 0)
#define GREEN RGB2COL(0, 255, 0)
#define LIGHT_GREEN RGB2COL(56, 185, 120)
#define DARK_GREEN RGB2COL(0, 88, 32)
#define BLUE RGB2COL(0, 0, 255)
#define LIGHT_BLUE RGB2COL(0, 191, 240)
#define DARK_BLUE RGB2COL(0, 88, 120)
#define YELLOW RGB2COL(255, 255, 0)
#define LIGHT_YELLOW RGB2COL(255, 245, 104)
#define DARK_YELLOW RGB2COL(168, 160, 0)
#define MAGENTA RGB2COL(255, 0, 255)
#define CYAN RGB2COL(0, 255, 255)
#define BROWN RGB2COL(160, 124, 80)
#define SILVER RGB2COL(200, 204, 200)
#define GOLD RGB2COL(208, 204, 24)
#define PURPLE 0xF81F

#define Black 0x0000
#define Navy 0x000F
#define DarkGreen 0x03E0
#define DarkCyan 0x03EF
#define Maroon 0x7800
#define Purple 0x780F
#define Olive 0x7BE0
#define LightGrey 0xC618
#define DarkGrey 0x7BEF
#define Blue 0x001F
#define Green 0x07E0
#define Cyan 0x07FF
#define Red 0xF800
#define Magenta 0xF81F
#define Yellow 0xFFE0
#define White 0xFFFF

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
