// tftlcd_draw_image: an RGB565 image drawn upright at any position, only its part on the
// screen, through one window and one burst, on every controller family.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "tests/firmware/graphics/graphics_fixture.h"

namespace {

using namespace graphics_test;

class DrawImage : public Graphics, public ::testing::WithParamInterface<const char*> {
protected:
    DrawImage() : Graphics(testing_support::controller(GetParam())) {}
};

// A pixel value that says where in the image it came from.
std::uint16_t image_pixel(int x, int y) { return static_cast<std::uint16_t>(0x8000 | y << 8 | x); }

TEST_P(DrawImage, OnlyThePartOnTheScreenIsDrawnWhereverTheImageStands) {
    struct Case {
        const char* name;
        int x, y, width, height;
        int visible;  // pixels on the screen
    };
    const Case cases[] = {
        {"inside", 100, 50, 13, 7, 13 * 7},
        {"one pixel", 319, 239, 1, 1, 1},
        {"over the left edge", -5, 10, 13, 7, 8 * 7},
        {"over the right edge", 310, 10, 13, 7, 10 * 7},
        {"over the top", 20, -3, 13, 7, 13 * 4},
        {"over the bottom", 20, 236, 13, 7, 13 * 4},
        {"over a corner", 315, -4, 13, 7, 5 * 3},
        {"right of the screen", 320, 10, 13, 7, 0},
        {"below the screen", 10, 240, 13, 7, 0},
        {"left of the screen", -13, 10, 13, 7, 0},
        {"far away", INT_MIN, INT_MAX, 13, 7, 0},
        {"no width", 10, 10, 0, 7, 0},
        {"negative height", 10, 10, 13, -1, 0},
        {"wider than the screen", -100, 200, 600, 3, 320 * 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint16_t> image;
        for (int y = 0; y < (c.height > 0 ? c.height : 0); ++y)
            for (int x = 0; x < (c.width > 0 ? c.width : 0); ++x) image.push_back(image_pixel(x, y));
        paint_gram(kBackground);
        start_log();
        tftlcd_draw_image(c.x, c.y, c.width, c.height, image.data());
        EXPECT_EQ(static_cast<int>(pixel_values().size()), c.visible) << "pixels sent";
        int drawn = 0, wrong = 0;
        for (int sy = 0; sy < 240; ++sy) {
            for (int sx = 0; sx < 320; ++sx) {
                const long long ix = static_cast<long long>(sx) - c.x, iy = static_cast<long long>(sy) - c.y;
                const bool inside = ix >= 0 && ix < c.width && iy >= 0 && iy < c.height;
                const std::uint16_t want =
                    inside ? image_pixel(static_cast<int>(ix), static_cast<int>(iy)) : kBackground;
                drawn += inside;
                wrong += panel().screen(sx, sy) != want;
            }
        }
        EXPECT_EQ(drawn, c.visible);
        EXPECT_EQ(wrong, 0) << "screen pixels other than the image's";
    }
}

TEST_P(DrawImage, OneBurstThenTheFullWindowAndEntryModeAgain) {
    const std::vector<std::uint16_t> image(6 * 4, 0x1234);
    tftlcd_draw_image(300, 100, 6, 4, image.data());
    int bursts = 0;
    for (const sim::panel::LogEntry& e : log())
        bursts += e.kind == sim::panel::LogEntry::Kind::index_write && e.value == 0x22;
    EXPECT_EQ(bursts, 1);
    // The last window written is the whole GRAM, and the entry mode advances horizontally
    // first again (AM, bit 3, clear), as the other operations expect.
    std::map<std::uint16_t, std::uint16_t> last;
    for (const auto& [reg, value] : register_writes()) last[reg] = value;
    EXPECT_EQ(last[0x50], 0);
    EXPECT_EQ(last[0x51], 239);
    EXPECT_EQ(last[0x52], 0);
    EXPECT_EQ(last[0x53], 319);
    const std::uint16_t entry_mode_register = DeviceCode == 0x8989 || DeviceCode == 0x8999 ? 0x11 : 0x03;
    ASSERT_EQ(last.count(entry_mode_register), 1u);
    EXPECT_EQ(last[entry_mode_register] & 0x0008, 0);
    // A pixel written afterwards lands where it is meant to, at either end of the screen.
    tftlcd_write_pixel(0, 0, 0x0F0F);
    tftlcd_write_pixel(319, 239, 0x0F0F);
    EXPECT_EQ(panel().screen(0, 0), 0x0F0F);
    EXPECT_EQ(panel().screen(319, 239), 0x0F0F);
    tftlcd_fill(0x7777);
    EXPECT_EQ(screen_pixels_not(0x7777), 0) << "a fill after the image covers the whole screen";
}

INSTANTIATE_TEST_SUITE_P(Controllers, DrawImage, ::testing::Values("9325", "9320", "8989", "8999"));

}  // namespace
