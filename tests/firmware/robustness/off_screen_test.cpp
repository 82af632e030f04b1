// Points off the screen, or outside the clip rectangle: tftlcd_write_pixel sends nothing for
// them, so none reaches the controller cut to its address widths (GRAM X = 239 - y in 8
// bits would bring row 256 back onto row 0, and the controller keeps 9 bits of Y = x).
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/board_fixture.h"
#include "lcd.h"

namespace {

using testing_support::ScreenPoint;
using sim::panel::Fault;

class OffScreen : public testing_support::BoardTest {
protected:
    void SetUp() override {
        bring_up();
        paint_gram(0x0000);
    }

    bool diagnosed_outside() {
        for (const Fault& f : panel().faults())
            if (f.kind == Fault::Kind::address_outside_window) return true;
        return false;
    }
};

struct Case {
    unsigned x, y;
    bool drawn;
};

TEST_F(OffScreen, PixelWritesOffTheScreenSendNothingAndWrapNowhere) {
    const Case cases[] = {
        {10, 256, false},          // 239 - 256 is 239 in 8 bits: would be row 0
        {10, 300, false},          // would be row 44
        {10, 240, false},          // just below the bottom
        {10, 0xFFFFFFFFu, false},  // y = -1
        {320, 10, false},          // just right of the edge
        {512 + 10, 10, false},     // the controller keeps 9 bits of the column
        {65536 + 10, 10, false},   // the firmware would send 16
        {0xFFFFFFFFu, 10, false},  // x = -1
        {0, 0, true},
        {319, 239, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        paint_gram(0x0000);
        const std::uint64_t pixels_before = panel().counters().pixel_writes;
        tftlcd_write_pixel(c.x, c.y, 0xF800);
        EXPECT_EQ(panel().counters().pixel_writes, pixels_before + (c.drawn ? 1 : 0));
        EXPECT_EQ(screen_pixels_not(0x0000), c.drawn ? 1 : 0);
        if (c.drawn) {
            EXPECT_EQ(panel().screen(static_cast<int>(c.x), static_cast<int>(c.y)), 0xF800);
        }
    }
    EXPECT_FALSE(diagnosed_outside());
}

TEST_F(OffScreen, TheClipRectangleBoundsPixelWritesOnItsEdgesInclusive) {
    tftlcd_set_clip(100, 50, 20, 10);  // corners in either order
    const Case cases[] = {
        {20, 10, true},  {100, 50, true}, {20, 50, true}, {100, 10, true}, {60, 30, true},
        {19, 30, false}, {101, 30, false}, {60, 9, false}, {60, 51, false}, {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        paint_gram(0x0000);
        tftlcd_write_pixel(c.x, c.y, 0xF800);
        EXPECT_EQ(screen_pixels_not(0x0000), c.drawn ? 1 : 0);
    }
    tftlcd_set_clip(400, 300, 500, 260);  // wholly off the screen: nothing at all
    paint_gram(0x0000);
    tftlcd_fill(0xF800);
    tftlcd_write_pixel(0, 0, 0xF800);
    EXPECT_EQ(screen_pixels_not(0x0000), 0);
    tftlcd_reset_clip();
    tftlcd_write_pixel(0, 0, 0xF800);
    EXPECT_EQ(screen_pixels_not(0x0000), 1) << "reset: the whole screen again";
}

}  // namespace
