// The three line drawers as the panel sees them: which pixels, in which order.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "tests/firmware/graphics/graphics_fixture.h"

namespace {

using namespace graphics_test;

class Lines : public Graphics {};

struct Segment {
    int x0, y0, x1, y1;
};

std::ostream& operator<<(std::ostream& out, const Segment& s) {
    return out << "(" << s.x0 << ", " << s.y0 << ")->(" << s.x1 << ", " << s.y1 << ")";
}

TEST_F(Lines, ShortLinesWriteTheirPixelsInOrder) {
    struct Case {
        Segment segment;
        Points pixels;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {{0, 0}}},
        {{0, 0, 4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // The other way round the tie goes the other way too.
        {{4, 2, 0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {{0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{0, 0, 1, 3}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        panel().clear_log();
        const Segment& s = c.segment;
        tftlcd_draw_line(s.x0, s.y0, s.x1, s.y1, kInk);
        EXPECT_EQ(screen_points(), c.pixels) << s;
        for (std::uint16_t value : pixel_values()) EXPECT_EQ(value, kInk) << s;
    }
}

// A shallow and a steep line: each column (or row) gets one pixel, the steps split evenly.
TEST_F(Lines, ShallowAndSteepLinesStepEvenly) {
    struct Case {
        Segment segment;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        {{0, 0, 7, 3},
         {
             "##......",
             "..##....",
             "....##..",
             "......##",
         }},
        {{0, 0, 2, 6},
         {
             "#..",
             "#..",
             ".#.",
             ".#.",
             ".#.",
             "..#",
             "..#",
         }},
    };
    for (const Case& c : cases) {
        paint_gram(kBackground);
        const Segment& s = c.segment;
        tftlcd_draw_line(s.x0, s.y0, s.x1, s.y1, kInk);
        EXPECT_TRUE(looks_like(0, 0, c.picture)) << s;
    }
}

TEST_F(Lines, TheDemoDiagonalWritesOneHundredAndOnePixels) {
    tftlcd_draw_line(0, 0, 100, 100, kInk);
    EXPECT_EQ(distinct(screen_points()).size(), 101u);
    EXPECT_EQ(screen_points().size(), 101u);
}

TEST_F(Lines, ColourKeepsOnlyItsLowSixteenBits) {
    tftlcd_draw_line(10, 10, 12, 10, 0x7F800);
    for (std::uint16_t value : pixel_values()) EXPECT_EQ(value, 0xF800);
}

// Every pixel once, end points included, each step one along the major axis, and every
// pixel the nearest to the ideal line (within half a pixel on the minor axis).
TEST_F(Lines, EveryLineIsAConnectedRunOfNearestPixels) {
    const Segment segments[] = {
        {0, 0, 4, 2},     {4, 2, 0, 0},      {10, 200, 300, 5}, {319, 0, 0, 239}, {0, 239, 319, 0},
        {50, 50, 50, 10}, {7, 3, 2, 30},     {100, 100, 101, 100}, {160, 120, 160, 120},
        {20, 30, 60, 70}, {60, 10, 20, 13},  {300, 200, 301, 100}, {5, 5, 250, 6}, {250, 6, 5, 5},
    };
    for (const Segment& s : segments) {
        panel().clear_log();
        tftlcd_draw_line(s.x0, s.y0, s.x1, s.y1, kInk);
        const Points pixels = screen_points();
        const int dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const int major = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(major + 1)) << s;
        EXPECT_EQ(distinct(pixels).size(), pixels.size()) << s;
        EXPECT_EQ(pixels.front(), (Point{s.x0, s.y0})) << s;
        EXPECT_EQ(pixels.back(), (Point{s.x1, s.y1})) << s;
        const bool x_major = std::abs(dx) > std::abs(dy);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            const auto [x, y] = pixels[i];
            // Twice the distance from the ideal line, measured along the minor axis, in
            // units of the major span: at most one half.
            const long long cross = static_cast<long long>(y - s.y0) * dx - static_cast<long long>(x - s.x0) * dy;
            EXPECT_LE(2 * std::llabs(cross), major) << s << " pixel " << i;
            if (i == 0) continue;
            const int step_x = x - pixels[i - 1].first, step_y = y - pixels[i - 1].second;
            EXPECT_EQ(std::abs(x_major ? step_x : step_y), 1) << s << " pixel " << i;
            EXPECT_LE(std::abs(x_major ? step_y : step_x), 1) << s << " pixel " << i;
        }
    }
}

TEST_F(Lines, PolarSegmentsLandWhereTheirTrigonometryPutsThem) {
    struct Case {
        int alpha;
        Point from, to;
    };
    // Centre (160, 120), distance 50, length 20: one pixel off the ideal ends, from the
    // truncation and from 3.14 standing for pi.
    const Case cases[] = {
        {0, {209, 109}, {210, 129}},
        {90, {149, 70}, {169, 69}},
        {180, {110, 130}, {109, 110}},
    };
    for (const Case& c : cases) {
        panel().clear_log();
        tftlcd_draw_line2(160, 120, 50, 20, c.alpha, kInk);
        const Points polar = screen_points();
        panel().clear_log();
        tftlcd_draw_line(c.from.first, c.from.second, c.to.first, c.to.second, kInk);
        EXPECT_EQ(polar, screen_points()) << "alpha " << c.alpha;
    }
}

// With d = 0 the segment runs through the centre at right angles to alpha, l / 2 to either
// side, starting on the side the positive half-angle turns from.
TEST_F(Lines, PolarSegmentThroughTheCentre) {
    struct Case {
        int alpha, l;
    };
    const Case cases[] = {{0, 20}, {90, 20}, {180, 16}, {45, 30}, {300, 41}, {0, -20}};
    const double pi = std::acos(-1.0);
    for (const Case& c : cases) {
        panel().clear_log();
        tftlcd_draw_line2(160, 120, 0, c.l, c.alpha, kInk);
        const Points pixels = screen_points();
        ASSERT_FALSE(pixels.empty());
        const double half = (c.l / 2);
        const double across_x = std::sin(c.alpha * pi / 180.0), across_y = std::cos(c.alpha * pi / 180.0);
        const double from_x = 160 - half * across_x, from_y = 120 - half * across_y;
        const double to_x = 160 + half * across_x, to_y = 120 + half * across_y;
        EXPECT_LE(std::abs(pixels.front().first - from_x), 1.0) << "alpha " << c.alpha << " l " << c.l;
        EXPECT_LE(std::abs(pixels.front().second - from_y), 1.0) << "alpha " << c.alpha << " l " << c.l;
        EXPECT_LE(std::abs(pixels.back().first - to_x), 1.0) << "alpha " << c.alpha << " l " << c.l;
        EXPECT_LE(std::abs(pixels.back().second - to_y), 1.0) << "alpha " << c.alpha << " l " << c.l;
        EXPECT_NE(distinct(pixels).count({160, 120}) + distinct(pixels).count({159, 120}) +
                      distinct(pixels).count({160, 119}) + distinct(pixels).count({159, 119}),
                  0u)
            << "the segment passes the centre";
    }
}

TEST_F(Lines, PolarSegmentOfNoLengthOnTheCentreIsTheCentrePixel) {
    for (int l : {0, 1, -1}) {
        for (int alpha : {0, 37, 90, 271}) {
            panel().clear_log();
            tftlcd_draw_line2(160, 120, 0, l, alpha, kInk);
            EXPECT_EQ(screen_points(), (Points{{160, 120}})) << "l " << l << " alpha " << alpha;
        }
    }
}

// Far beyond the 16-bit coordinate range nothing can be drawn: the segment is dropped.
TEST_F(Lines, PolarSegmentFarAwayDrawsNothing) {
    struct Case {
        int d, l, alpha;
    };
    const Case cases[] = {{INT_MAX, 20, 0}, {INT_MIN, 20, 45}, {100000, 20, 0}, {INT_MAX, INT_MAX, 123},
                          {46341, 46341, 200}};
    for (const Case& c : cases) {
        const std::uint64_t before = pixel_strobes();
        tftlcd_draw_line2(160, 120, c.d, c.l, c.alpha, kInk);
        EXPECT_EQ(pixel_strobes(), before) << "d " << c.d << " l " << c.l;
    }
}

// A segment longer than the coordinate range is cut back to it along its own direction, so
// the part near the screen stays where the whole segment would put it. (l * l also
// overflows an int here.)
TEST_F(Lines, LongPolarSegmentKeepsItsDirectionNearTheScreen) {
    tftlcd_draw_line2(160, 120, 0, 200000, 90, kInk);
    const Points pixels = addressed_screen_points();
    ASSERT_EQ(pixels.size(), 320u) << "one pixel a column of the screen, nothing beyond it";
    EXPECT_EQ(pixels.front().first, 0);
    EXPECT_EQ(pixels.back().first, 319);
    // alpha 90 with 3.14 standing for pi: the segment's direction is 270 * 3.14 / 180
    // turned a right angle, a slight slope across the screen.
    const double alpha1 = 270.0 * 3.14 / 180.0;
    const double along_x = std::sin(alpha1), along_y = -std::cos(alpha1);
    for (const auto& [x, y] : pixels) {
        const double off_line = std::abs((x - 160) * along_y - (y - 120) * along_x);
        ASSERT_LE(off_line, 1.5) << "(" << x << ", " << y << ")";
    }
    const bool crosses_centre = std::any_of(pixels.begin(), pixels.end(), [](const Point& p) {
        return p.first == 160 && std::abs(p.second - 120) <= 1;
    });
    EXPECT_TRUE(crosses_centre);
}

// The longest segment an int length allows ends too, cut back to the coordinate range.
// (At this length the single-precision angles alone move it by a few hundred pixels.)
TEST_F(Lines, LongestPolarSegmentEnds) {
    panel().set_logging(false);
    const std::uint64_t before = pixel_strobes();
    tftlcd_draw_line2(160, 120, 0, INT_MAX, 90, kInk);
    EXPECT_LE(pixel_strobes() - before, 320u) << "at most one point a column of the screen";
}

class ControllerLines : public ControllerPenGraphics {};

TEST_F(ControllerLines, WriteTheStartTwiceAndStepSymmetrically) {
    struct Case {
        Segment segment;
        Points cells;
    };
    const Case cases[] = {
        {{0, 0, 4, 2}, {{0, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {{4, 2, 0, 0}, {{4, 2}, {4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {{5, 5, 5, 5}, {{5, 5}, {5, 5}}},
        {{0, 0, 3, 0}, {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {{7, 10, 7, 6}, {{7, 10}, {7, 10}, {7, 9}, {7, 8}, {7, 7}, {7, 6}}},
    };
    for (const Case& c : cases) {
        panel().clear_log();
        const Segment& s = c.segment;
        LCD_DrawLine(static_cast<u16>(s.x0), static_cast<u16>(s.y0), static_cast<u16>(s.x1), static_cast<u16>(s.y1));
        EXPECT_EQ(as_points(gram_writes()), c.cells) << s;
        for (std::uint16_t value : pixel_values()) EXPECT_EQ(value, kInk) << s;
    }
}

TEST_F(ControllerLines, MakeDistancePlusTwoWritesOverDistancePlusOnePixels) {
    const Segment segments[] = {{0, 0, 100, 37}, {239, 319, 0, 0}, {10, 300, 200, 301}, {120, 5, 121, 250}};
    for (const Segment& s : segments) {
        panel().clear_log();
        LCD_DrawLine(static_cast<u16>(s.x0), static_cast<u16>(s.y0), static_cast<u16>(s.x1), static_cast<u16>(s.y1));
        const Points cells = as_points(gram_writes());
        const int distance = std::max(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0));
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(distance + 2)) << s;
        EXPECT_EQ(distinct(cells).size(), static_cast<std::size_t>(distance + 1)) << s;
        EXPECT_EQ(cells[0], cells[1]) << s;
        EXPECT_EQ(cells.front(), (Point{s.x0, s.y0})) << s;
        EXPECT_EQ(cells.back(), (Point{s.x1, s.y1})) << s;
    }
}

// Regression: a 16-bit step counter never passes 65535 and looped forever on the longest
// lines the u16 coordinates allow.
TEST_F(ControllerLines, LongestLinesEnd) {
    panel().set_logging(false);
    for (u16 start : {u16{0}, u16{1}}) {
        const std::uint64_t before = pixel_strobes();
        LCD_DrawLine(3, start, 3, 65535);
        // The start twice, then every point up to the GRAM's last address; those beyond it
        // are not drawn.
        EXPECT_EQ(pixel_strobes() - before, 321u - start) << "from " << start;
        EXPECT_EQ(panel().register_value(0x21), 319) << "the last point drawn is the GRAM's last";
    }
}

}  // namespace
