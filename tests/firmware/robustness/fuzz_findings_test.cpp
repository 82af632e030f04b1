// Inputs the fuzz harnesses found undefined behaviour with, kept as regressions: arguments at
// the ends of their declared types. Shapes this large would run for hours, so each call is cut
// after a few thousand strobes; what matters is that the arithmetic setting them up and the
// first steps of their loops stay defined (the sanitizers stop the test otherwise) and that
// what they draw first is where the shape begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "lcd.h"
#include "tests/firmware/robustness/robustness_fixture.h"

namespace {

using robustness_test::StrobeCounter;
using robustness_test::StrobeLimitReached;

constexpr int kInk = 0xF81F;
// Enough for a few hundred pixels: the start of every shape below.
constexpr std::uint64_t kStrobeLimit = 4000;

class FarArguments : public testing_support::BoardTest {
protected:
    void SetUp() override {
        bring_up();
        start_log();
    }

    // Runs `call`, cut after kStrobeLimit strobes; returns true if it finished by itself.
    bool run_cut(const std::function<void()>& call) {
        StrobeCounter counter(machine(), kStrobeLimit);
        try {
            call();
        } catch (const StrobeLimitReached&) {
            return false;
        }
        return true;
    }
};

struct Line {
    const char* name;
    int x0, y0, x1, y1;
};

// A level line between points further apart than an int can count: it finishes at once,
// with exactly its points on the screen written, from the start toward the end. Found
// through tftlcd_draw_rectangle(INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0, colour), whose outline
// starts with the line (0, 0) to (INT_MIN, 0).
TEST_F(FarArguments, LinesLongerThanAnIntCanCountDrawTheirPartOnTheScreen) {
    struct Case {
        Line line;
        unsigned first, last;  // the screen columns of row 0 it covers
    };
    const Case cases[] = {
        {{"rectangle outline from the clamped corner", 0, 0, INT_MIN, 0}, 0, 0},
        {{"from one end of the int range to the other", INT_MAX, 0, INT_MIN, 0}, 0, 319},
        {{"doubled difference beyond an int", 0, 0, 1 << 30, 0}, 0, 319},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.name);
        panel().clear_log();
        EXPECT_TRUE(run_cut([&] { tftlcd_draw_line(c.line.x0, c.line.y0, c.line.x1, c.line.y1, kInk); }));
        std::vector<unsigned> columns;
        for (const testing_support::ScreenPoint& p : screen_writes()) {
            EXPECT_EQ(p.y, 0);
            columns.push_back(static_cast<unsigned>(p.x));
        }
        std::vector<unsigned> expected;
        for (unsigned x = c.first; x <= c.last; ++x) expected.push_back(x);
        std::sort(columns.begin(), columns.end());
        EXPECT_EQ(columns, expected);
    }
}

TEST_F(FarArguments, RectangleOutlineToTheFarCornerStartsAtTheClampedCorner) {
    EXPECT_TRUE(run_cut([] { tftlcd_draw_rectangle(INT_MIN, INT_MIN, INT_MIN, INT_MIN, 0, kInk); }));
    const std::vector<testing_support::ScreenPoint> points = screen_writes();
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), (testing_support::ScreenPoint{0, 0}));
    for (const testing_support::ScreenPoint& p : points) EXPECT_EQ(p, (testing_support::ScreenPoint{0, 0}));
}

struct Shape {
    const char* name;
    std::function<void()> draw;
};

// Shapes whose set-up arithmetic overflowed an int at these arguments: each must run (cut or
// not) without undefined behaviour.
TEST_F(FarArguments, ShapesAtTheEndsOfTheIntRangeStayDefined) {
    const Shape shapes[] = {
        {"round rectangle of radius INT_MIN", [] { tftlcd_draw_round_rectangle(0, 0, 100, 100, INT_MIN, 0, kInk); }},
        {"filled round rectangle of radius INT_MIN",
         [] { tftlcd_draw_round_rectangle(0, 0, 100, 100, INT_MIN, 1, kInk); }},
        {"round rectangle whose corner centre passes INT_MAX",
         [] { tftlcd_draw_round_rectangle(INT_MAX, 0, 0, 0, 1, 0, kInk); }},
        {"circle of radius INT_MIN", [] { tftlcd_draw_circle(0, 0, INT_MIN, 0, kInk); }},
        {"filled circle of radius INT_MIN", [] { tftlcd_draw_circle(0, 0, INT_MIN, 1, kInk); }},
        {"circle centred at INT_MAX", [] { tftlcd_draw_circle(INT_MAX, INT_MAX, 1, 0, kInk); }},
        {"ellipse whose last row passes INT_MAX", [] { tftlcd_draw_elliptic(0, INT_MAX, 10, 2, 1, kInk); }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        run_cut(shape.draw);
    }
}

// The button's middle row, y0 + (y1 - y0) / 2, and its outer frame, one pixel outside x0..x1
// and y0..y1, overflowed an int at the ends of the range.
TEST_F(FarArguments, ButtonsAtTheEndsOfTheIntRangeStayDefined) {
    const Shape buttons[] = {
        {"button across the whole int range",
         [] { tftlcd_draw_button(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kInk, const_cast<char*>("OK")); }},
        {"button whose frame starts left of INT_MIN",
         [] { tftlcd_draw_button(INT_MIN, 0, 0, 0, kInk, const_cast<char*>("")); }},
    };
    for (const Shape& button : buttons) {
        SCOPED_TRACE(button.name);
        run_cut(button.draw);
    }
}

// An ellipse with b <= 0 has no rows, wherever its centre is; at y0 = b = INT_MIN the row
// bound y0 + b overflowed.
TEST_F(FarArguments, EllipseWithoutHeightAtTheEndOfTheIntRangeDrawsNothing) {
    EXPECT_TRUE(run_cut([] { tftlcd_draw_elliptic(0, INT_MIN, 0, INT_MIN, 1, kInk); }));
    EXPECT_TRUE(gram_writes().empty());
}

// A small-font character of a size beyond the fonts' is size / 2 columns wide, but a glyph row
// has 8 bits: the columns past them are paper. Shifting the row by 32 or more was undefined.
TEST_F(FarArguments, SmallCharacterWiderThanItsGlyphHasPaperPastTheGlyphsColumns) {
    constexpr u8 kSize = 70;  // 35 columns
    POINT_COLOR = 0x1234;
    BACK_COLOR = 0xFFFF;
    LCD_ShowChar(0, 0, 'W', kSize, 0);
    int ink_past_the_glyph = 0, points = 0;
    for (const sim::panel::LogEntry& e : log()) {
        if (e.kind != sim::panel::LogEntry::Kind::pixel_write) continue;
        ++points;
        // LCD_ShowChar works in controller coordinates: the column is the horizontal address.
        if (e.x >= 8 && e.value != BACK_COLOR) ++ink_past_the_glyph;
    }
    EXPECT_EQ(points, kSize * (kSize / 2));
    EXPECT_EQ(ink_past_the_glyph, 0);
}

}  // namespace
