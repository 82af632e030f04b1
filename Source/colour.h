/// @file
/// Typed colours for the drawing calls: RGB565 values built from 8-bit red, green and blue
/// at compile time, checked there, and the driver's named colours as such values.
///
/// The panel takes one 16-bit RGB565 word per pixel: red in bits 15-11, green in bits 10-5,
/// blue in bits 4-0. Every drawing call of lcd.h takes its colour as an int and sends the low
/// 16 bits of it; it does not refuse a value outside 0..0xFFFF: 0x10000 draws as 0x0000
/// (black), -1 as 0xFFFF (white). The helpers here never make such a value, and an
/// out-of-range argument to rgb565() or colour() is a compile error, not a wrong colour:
///
///     #include "colour.h"
///     using namespace tft32::colours;
///     tftlcd_fill(white);                                   // a Colour converts to the int
///     tftlcd_draw_circle(160, 120, 40, 1, tft32::rgb565(255, 128, 0));
///     tftlcd_fill(tft32::colour(0x07FF));                   // a raw RGB565 word, checked
///     // tft32::rgb565(256, 0, 0), tft32::colour(0x10000): do not compile
///
/// rgb565() keeps the high bits of each component (5 of red and blue, 6 of green), as the
/// RGB2COL macro of types.h does; a colour computed while the program runs (a gradient, a
/// value read from a sensor) uses rgb565_clamped(), which brings each component into 0..255
/// first.
#pragma once

#include <stdint.h>

namespace tft32 {

/// One RGB565 word. It converts to the int the drawing calls take.
struct Colour {
    uint16_t rgb565;  ///< red in bits 15-11, green in 10-5, blue in 4-0
    /// The word as the drawing calls take it (0 to 0xFFFF).
    constexpr operator int() const { return rgb565; }
    /// Equal when the words are.
    constexpr bool operator==(const Colour&) const = default;
};

namespace colour_checks {
/// Declared, never defined: a call to either in a constant expression makes it non-constant,
/// so the compiler stops at the out-of-range argument and names this function.
void red_green_or_blue_outside_0_to_255();  ///< named by the compiler for rgb565(256, 0, 0)
void rgb565_value_outside_0_to_0xFFFF();    ///< named by the compiler for colour(0x10000)
}  // namespace colour_checks

/// The RGB565 word of 8-bit components, each taken as given: the checks are the callers'.
constexpr uint16_t pack_rgb565(int red, int green, int blue) {
    return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

/// A colour from 8-bit components, each 0..255, at compile time.
consteval Colour rgb565(int red, int green, int blue) {
    if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255)
        colour_checks::red_green_or_blue_outside_0_to_255();
    return Colour{pack_rgb565(red, green, blue)};
}

/// A raw RGB565 word, 0..0xFFFF, at compile time.
consteval Colour colour(long value) {
    if (value < 0 || value > 0xFFFF) colour_checks::rgb565_value_outside_0_to_0xFFFF();
    return Colour{static_cast<uint16_t>(value)};
}

/// A colour from components known only while the program runs: each is first brought into
/// 0..255 (below 0 counts as 0, above 255 as 255).
constexpr Colour rgb565_clamped(int red, int green, int blue) {
    const auto clamp = [](int c) { return c < 0 ? 0 : c > 255 ? 255 : c; };
    return Colour{pack_rgb565(clamp(red), clamp(green), clamp(blue))};
}

/// The driver's named colours (the macros of types.h, with the same values).
namespace colours {
inline constexpr Colour black = rgb565(0, 0, 0);  ///< BLACK of types.h: red 0, green 0, blue 0
inline constexpr Colour gray = rgb565(146, 150, 146);  ///< GRAY of types.h: red 146, green 150, blue 146
inline constexpr Colour white = rgb565(255, 255, 255);  ///< WHITE of types.h: red 255, green 255, blue 255
inline constexpr Colour red = rgb565(255, 0, 0);  ///< RED of types.h: red 255, green 0, blue 0
inline constexpr Colour light_red = rgb565(240, 109, 72);  ///< LIGHT_RED of types.h: red 240, green 109, blue 72
inline constexpr Colour dark_red = rgb565(120, 0, 0);  ///< DARK_RED of types.h: red 120, green 0, blue 0
inline constexpr Colour green = rgb565(0, 255, 0);  ///< GREEN of types.h: red 0, green 255, blue 0
inline constexpr Colour light_green = rgb565(56, 185, 120);  ///< LIGHT_GREEN of types.h: red 56, green 185, blue 120
inline constexpr Colour dark_green = rgb565(0, 88, 32);  ///< DARK_GREEN of types.h: red 0, green 88, blue 32
inline constexpr Colour blue = rgb565(0, 0, 255);  ///< BLUE of types.h: red 0, green 0, blue 255
inline constexpr Colour light_blue = rgb565(0, 191, 240);  ///< LIGHT_BLUE of types.h: red 0, green 191, blue 240
inline constexpr Colour dark_blue = rgb565(0, 88, 120);  ///< DARK_BLUE of types.h: red 0, green 88, blue 120
inline constexpr Colour yellow = rgb565(255, 255, 0);  ///< YELLOW of types.h: red 255, green 255, blue 0
inline constexpr Colour light_yellow = rgb565(255, 245, 104);  ///< LIGHT_YELLOW of types.h: red 255, green 245, blue 104
inline constexpr Colour dark_yellow = rgb565(168, 160, 0);  ///< DARK_YELLOW of types.h: red 168, green 160, blue 0
inline constexpr Colour magenta = rgb565(255, 0, 255);  ///< MAGENTA of types.h: red 255, green 0, blue 255
inline constexpr Colour cyan = rgb565(0, 255, 255);  ///< CYAN of types.h: red 0, green 255, blue 255
inline constexpr Colour brown = rgb565(160, 124, 80);  ///< BROWN of types.h: red 160, green 124, blue 80
inline constexpr Colour silver = rgb565(200, 204, 200);  ///< SILVER of types.h: red 200, green 204, blue 200
inline constexpr Colour gold = rgb565(208, 204, 24);  ///< GOLD of types.h: red 208, green 204, blue 24
}  // namespace colours

// The panel's primaries sit in their own bits; a component's low bits are dropped.
static_assert(rgb565(255, 0, 0) == colour(0xF800) && rgb565(0, 255, 0) == colour(0x07E0) &&
                  rgb565(0, 0, 255) == colour(0x001F),
              "red, green and blue fill bits 15-11, 10-5 and 4-0");
static_assert(rgb565(7, 3, 7) == colour(0) && rgb565(8, 4, 8) == colour(0x0821), "components keep their high bits");
static_assert(rgb565_clamped(-5, 300, 128) == rgb565(0, 255, 128), "run-time components are clamped");

}  // namespace tft32
