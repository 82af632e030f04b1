// Typed colours (colour.h): the named colours are the driver's, a Colour reaches the panel
// as its RGB565 word, and the int-taking calls keep the low 16 bits of what they are given,
// as the header says.
#include <gtest/gtest.h>

#include <cstdint>

#include "colour.h"
#include "tests/support/board_fixture.h"

namespace {

using testing_support::BoardTest;

struct NamedColour {
    const char* name;
    tft32::Colour typed;
    int macro;
};

// Every named colour beside the macro of the same name.
constexpr NamedColour kNamed[] = {
    {"black", tft32::colours::black, BLACK},
    {"gray", tft32::colours::gray, GRAY},
    {"white", tft32::colours::white, WHITE},
    {"red", tft32::colours::red, RED},
    {"light_red", tft32::colours::light_red, LIGHT_RED},
    {"dark_red", tft32::colours::dark_red, DARK_RED},
    {"green", tft32::colours::green, GREEN},
    {"light_green", tft32::colours::light_green, LIGHT_GREEN},
    {"dark_green", tft32::colours::dark_green, DARK_GREEN},
    {"blue", tft32::colours::blue, BLUE},
    {"light_blue", tft32::colours::light_blue, LIGHT_BLUE},
    {"dark_blue", tft32::colours::dark_blue, DARK_BLUE},
    {"yellow", tft32::colours::yellow, YELLOW},
    {"light_yellow", tft32::colours::light_yellow, LIGHT_YELLOW},
    {"dark_yellow", tft32::colours::dark_yellow, DARK_YELLOW},
    {"magenta", tft32::colours::magenta, MAGENTA},
    {"cyan", tft32::colours::cyan, CYAN},
    {"brown", tft32::colours::brown, BROWN},
    {"silver", tft32::colours::silver, SILVER},
    {"gold", tft32::colours::gold, GOLD},
};

TEST(Colour, NamedColoursAreTheDriversMacros) {
    for (const NamedColour& c : kNamed) EXPECT_EQ(static_cast<int>(c.typed), c.macro) << c.name;
}

TEST(Colour, ComponentsPackAsTheMacroPacksThem) {
    // Every component value against RGB2COL, one channel at a time and all three at once.
    for (int v = 0; v <= 255; ++v) {
        EXPECT_EQ(tft32::rgb565_clamped(v, 0, 0), RGB2COL(v, 0, 0)) << v;
        EXPECT_EQ(tft32::rgb565_clamped(0, v, 0), RGB2COL(0, v, 0)) << v;
        EXPECT_EQ(tft32::rgb565_clamped(0, 0, v), RGB2COL(0, 0, v)) << v;
        EXPECT_EQ(tft32::rgb565_clamped(v, 255 - v, v / 2), RGB2COL(v, 255 - v, v / 2)) << v;
    }
}

TEST(Colour, RunTimeComponentsAreClampedToTheirRange) {
    struct Case {
        int red, green, blue;
        int expected;
    };
    const Case cases[] = {
        {-1, 0, 0, 0x0000},       {256, 0, 0, 0xF800},        {0, 1000, 0, 0x07E0},
        {0, 0, -300, 0x0000},     {300, 300, 300, 0xFFFF},    {-2147483647 - 1, 2147483647, 0, 0x07E0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tft32::rgb565_clamped(c.red, c.green, c.blue), c.expected) << c.red << "," << c.green << "," << c.blue;
}

class ColourOnThePanel : public BoardTest {};

TEST_F(ColourOnThePanel, ATypedColourFillsTheScreenWithItsWord) {
    bring_up();
    constexpr tft32::Colour orange = tft32::rgb565(255, 128, 0);
    static_assert(orange.rgb565 == 0xFC00);
    paint_gram(0x1234);
    tftlcd_fill(orange);
    EXPECT_EQ(screen_pixels_not(0xFC00), 0);
}

TEST_F(ColourOnThePanel, AnIntOutsideTheWordRangeDrawsItsLow16Bits) {
    // What the header documents for the int-taking calls.
    struct Case {
        int value;
        std::uint16_t drawn;
    };
    const Case cases[] = {{0x10000, 0x0000}, {-1, 0xFFFF}, {0x1F800, 0xF800}, {0x7FFFFFFF, 0xFFFF}};
    bring_up();
    for (const Case& c : cases) {
        paint_gram(static_cast<std::uint16_t>(~c.drawn));
        tftlcd_fill(c.value);
        EXPECT_EQ(screen_pixels_not(c.drawn), 0) << std::hex << c.value;
    }
}

}  // namespace
