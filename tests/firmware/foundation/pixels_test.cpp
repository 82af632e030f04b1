// Pixel writes and reads in the screen and controller frames, whole-screen and
// windowed fills.
#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"

namespace {

using testing_support::BoardTest;
using testing_support::GramPoint;

class Pixels : public BoardTest {
protected:
    void SetUp() override {
        bring_up();
        paint_gram(0x0000);
        start_log();
    }
};

TEST_F(Pixels, ScreenPointsMapOntoGramCells) {
    struct Case {
        unsigned x, y;
        GramPoint cell;
    };
    const Case cases[] = {{0, 0, {239, 0}}, {319, 239, {0, 319}}, {100, 50, {189, 100}}};
    for (const Case& c : cases) {
        panel().clear_log();
        tftlcd_write_pixel(c.x, c.y, 0xF800);
        ASSERT_EQ(gram_writes().size(), 1u);
        EXPECT_EQ(gram_writes()[0], c.cell) << c.x << "," << c.y;
        EXPECT_EQ(panel().screen(static_cast<int>(c.x), static_cast<int>(c.y)), 0xF800);
    }
}

TEST_F(Pixels, WriteSendsOnlyTheLowSixteenBitsOfTheColour) {
    tftlcd_write_pixel(5, 6, 0x1F800);
    EXPECT_EQ(panel().screen(5, 6), 0xF800);
}

TEST_F(Pixels, ReadReturnsWhatWasWrittenAndClampsOntoTheScreen) {
    tftlcd_write_pixel(10, 20, 0xF800);
    EXPECT_EQ(tftlcd_read_pixel(10, 20), 0xF800);
    struct Case {
        int x, y, screen_x, screen_y;
    };
    const Case cases[] = {{-5, 300, 0, 239}, {400, -1, 319, 0}, {319, 239, 319, 239}};
    for (const Case& c : cases) {
        const std::uint16_t marker = static_cast<std::uint16_t>(0x0100 + c.screen_x + c.screen_y);
        panel().set_gram(239 - c.screen_y, c.screen_x, marker);
        EXPECT_EQ(tftlcd_read_pixel(c.x, c.y), marker) << c.x << "," << c.y;
    }
}

TEST_F(Pixels, ReadGoesOverTheBusWithTheDummyRead) {
    panel().set_gram(239 - 20, 10, 0xBEEF);
    panel().clear_log();
    EXPECT_EQ(tftlcd_read_pixel(10, 20), 0xBEEF);
    int reads = 0;
    for (const auto& e : log()) reads += e.kind == sim::panel::LogEntry::Kind::register_read;
    EXPECT_EQ(reads, 2) << "one dummy read, one data read";
}

TEST_F(Pixels, ControllerPointsBeyondTheGramAreNotDrawn) {
    panel().set_gram(44, 5, 0x1111);
    panel().set_gram(0, 5, 0x2222);
    LCD_DrawPoint1(12, 300, 0x07E0);
    LCD_DrawPoint(300, 5);   // beyond the 240 lines: not cut to 300 & 0xFF = 44
    LCD_DrawPoint(256, 5);   // nor to 0
    LCD_DrawPoint1(5, 320, 0x07E0);  // beyond the 320 addresses
    const auto cells = gram_writes();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], (GramPoint{12, 300}));
    EXPECT_EQ(panel().gram(44, 5), 0x1111) << "no point wrapped onto the GRAM";
    EXPECT_EQ(panel().gram(0, 5), 0x2222);
}

TEST_F(Pixels, WholeScreenFills) {
    tftlcd_clear();
    EXPECT_EQ(screen_pixels_not(0xFFFF), 0);
    tftlcd_fill(0x1001F);
    EXPECT_EQ(screen_pixels_not(0x001F), 0);
}

TEST_F(Pixels, FillCountsAndRestoresTheWindow) {
    struct Case {
        u8 xs;
        u16 ys;
        u8 xe;
        u16 ye;
        std::uint64_t pixels;
    };
    const Case cases[] = {
        {0, 0, 239, 319, 76800}, {10, 20, 10, 20, 1}, {10, 20, 9, 20, 0}, {10, 20, 10, 19, 0},
        // Reversed ranges are empty (a negative count must not turn into four billion pixels).
        {20, 30, 10, 30, 0},     {20, 30, 20, 10, 0}, {200, 300, 100, 100, 0},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = panel().counters().pixel_writes;
        LCD_Fill(c.xs, c.ys, c.xe, c.ye, 0x07E0);
        EXPECT_EQ(panel().counters().pixel_writes - before, c.pixels) << int(c.xs) << "," << c.ys << " " << int(c.xe) << "," << c.ye;
        EXPECT_EQ(panel().register_value(0x50), 0);
        EXPECT_EQ(panel().register_value(0x51), 0xEF);
        EXPECT_EQ(panel().register_value(0x52), 0);
        EXPECT_EQ(panel().register_value(0x53), 0x13F);
        EXPECT_TRUE(machine().bus_pins().cs);
    }
}

TEST_F(Pixels, FillCoversExactlyItsRectangle) {
    LCD_Fill(10, 20, 12, 23, 0x07E0);
    int inside = 0, outside = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) {
            const bool in = x >= 10 && x <= 12 && y >= 20 && y <= 23;
            (in ? inside : outside) += panel().gram(x, y) == 0x07E0;
        }
    EXPECT_EQ(inside, 12);
    EXPECT_EQ(outside, 0);
}

// The cursor registers of a pixel write are remembered for the controller DeviceCode names.
// A caller may set DeviceCode directly between writes: each write, and each glyph (which
// looks the pair up once for all its pixels), must then address the new controller's
// registers, never the pair remembered for the previous code.
TEST_F(Pixels, PixelsAndGlyphsAddressTheCursorRegistersOfTheCurrentDeviceCode) {
    const unsigned short fitted = DeviceCode;
    struct Case {
        unsigned short code;
        std::uint16_t x_register, y_register;
    };
    // Alternating between the register maps, so a pair kept from the code before shows.
    const Case cases[] = {{0x9325, 0x20, 0x21}, {0x8989, 0x4E, 0x4F}, {0x9325, 0x20, 0x21},
                          {0x9919, 0x4E, 0x4F}, {0x1234, 0x20, 0x21}, {0x8999, 0x4E, 0x4F}};
    for (const Case& c : cases) {
        DeviceCode = c.code;
        panel().clear_log();
        tftlcd_write_pixel(100, 50, 0xF800);
        const auto pixel = register_writes();
        ASSERT_EQ(pixel.size(), 2u) << std::hex << c.code;
        EXPECT_EQ(pixel[0], (std::pair<std::uint16_t, std::uint16_t>{c.x_register, 239 - 50})) << std::hex << c.code;
        EXPECT_EQ(pixel[1], (std::pair<std::uint16_t, std::uint16_t>{c.y_register, 100})) << std::hex << c.code;

        panel().clear_log();
        tftlcd_goto_xy(100, 100);
        tftlcd_put_char('W');
        const auto glyph = register_writes();
        ASSERT_FALSE(glyph.empty()) << std::hex << c.code;
        ASSERT_EQ(glyph.size() % 2, 0u);
        for (std::size_t i = 0; i < glyph.size(); i += 2) {
            EXPECT_EQ(glyph[i].first, c.x_register) << std::hex << c.code << " write " << std::dec << i;
            EXPECT_EQ(glyph[i + 1].first, c.y_register) << std::hex << c.code << " write " << std::dec << i + 1;
        }
        EXPECT_EQ(glyph.size(), 2 * pixel_values().size()) << "a cursor pair for every glyph pixel at size 1";

        // At size 2 the glyph's stretches go out as runs: a cursor pair for each.
        panel().clear_log();
        tftlcd_goto_xy(100, 100);
        tftlcd_put_bold_char('W', 2);
        std::vector<std::pair<std::uint16_t, std::uint16_t>> runs;
        for (const auto& w : register_writes())
            if (w.first != 0x03 && w.first != 0x11) runs.push_back(w);
        ASSERT_FALSE(runs.empty()) << std::hex << c.code;
        ASSERT_EQ(runs.size() % 2, 0u);
        for (std::size_t i = 0; i < runs.size(); i += 2) {
            EXPECT_EQ(runs[i].first, c.x_register) << std::hex << c.code << " run write " << std::dec << i;
            EXPECT_EQ(runs[i + 1].first, c.y_register) << std::hex << c.code << " run write " << std::dec << i + 1;
        }
        EXPECT_LT(runs.size(), pixel_values().size()) << "fewer cursor pairs than half the points";
    }
    DeviceCode = fitted;
}

}  // namespace
