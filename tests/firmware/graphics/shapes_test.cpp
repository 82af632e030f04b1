// Rectangles, rounded rectangles, circles and ellipses as the panel sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>

#include "tests/firmware/graphics/graphics_fixture.h"

namespace {

using namespace graphics_test;

class Shapes : public Graphics {};

std::map<Point, int> write_counts(const Points& points) {
    std::map<Point, int> counts;
    for (const Point& p : points) ++counts[p];
    return counts;
}

// ---- rectangles ----

TEST_F(Shapes, FilledRectangleClampsOntoTheScreen) {
    tftlcd_draw_rectangle(-5, -5, 400, 300, 1, kInk);
    const Points pixels = screen_points();
    ASSERT_EQ(pixels.size(), 76800u);
    EXPECT_EQ(distinct(pixels).size(), 76800u) << "each point once";
    EXPECT_EQ(screen_pixels_not(kInk), 0);
}

TEST_F(Shapes, EmptyOrUnclampedRectanglesFillNothing) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {20, 10, 19, 30},     // reversed across
        {10, 20, 30, 19},     // reversed down
        {330, 10, 400, 20},   // starts beyond the right edge: only the end is clamped
        {10, 245, 20, 300},   // starts below the bottom edge
        {-20, -20, -5, 10},   // ends left of the screen: only the start is clamped
        {10, -20, 20, -1},    // ends above the screen
    };
    for (const Case& c : cases) {
        tftlcd_draw_rectangle(c.x0, c.y0, c.x1, c.y1, 1, kInk);
        EXPECT_TRUE(screen_points().empty()) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

TEST_F(Shapes, RectangleOutlineGoesRoundClockwiseFromTheTopLeft) {
    tftlcd_draw_rectangle(10, 10, 20, 15, 0, kInk);
    const Points pixels = screen_points();
    EXPECT_EQ(pixels, lines_of({{10, 10, 20, 10}, {20, 10, 20, 15}, {20, 15, 10, 15}, {10, 15, 10, 10}}));
    const auto counts = write_counts(pixels);
    for (const auto& [point, count] : counts) {
        const bool corner = (point.first == 10 || point.first == 20) && (point.second == 10 || point.second == 15);
        EXPECT_EQ(count, corner ? 2 : 1) << "(" << point.first << ", " << point.second << ")";
    }
    EXPECT_EQ(counts.size(), 2u * 11 + 2u * 4);
}

TEST_F(Shapes, RectangleOutlineClampsOnlyTheStartLeftAndAboveAndTheEndRightAndBelow) {
    tftlcd_draw_rectangle(-5, -5, 400, 300, 0, kInk);
    std::set<Point> border;
    for (int x = 0; x < 320; ++x) border.insert({x, 0}), border.insert({x, 239});
    for (int y = 0; y < 240; ++y) border.insert({0, y}), border.insert({319, y});
    expect_only_drawn(border, kInk);

    panel().clear_log();
    tftlcd_draw_rectangle(10, 10, -3, 12, 0, kInk);  // an end left of the screen stays there
    const Points addressed = addressed_screen_points();
    EXPECT_EQ(addressed, lines_of({{10, 10, -3, 10}, {-3, 10, -3, 12}, {-3, 12, 10, 12}, {10, 12, 10, 10}}, true));
}

// ---- rounded rectangles ----

TEST_F(Shapes, RoundRectangleOutline) {
    tftlcd_draw_round_rectangle(10, 10, 30, 22, 4, 0, kInk);
    // The straight edges first, as one-pixel rectangles: top, bottom, left, right (each
    // edge a run, in the direction its run takes).
    Points edges;
    for (int x = 14; x <= 26; ++x) edges.emplace_back(x, 10);
    for (int x = 14; x <= 26; ++x) edges.emplace_back(x, 22);
    for (int y = 14; y <= 18; ++y) edges.emplace_back(10, y);
    for (int y = 14; y <= 18; ++y) edges.emplace_back(30, y);
    const Points pixels = screen_points();
    ASSERT_GE(pixels.size(), edges.size());
    EXPECT_EQ(distinct(Points(pixels.begin(), pixels.begin() + static_cast<long>(edges.size()))), distinct(edges));
    EXPECT_EQ(Points(pixels.begin(), pixels.begin() + 26), Points(edges.begin(), edges.begin() + 26))
        << "top, then bottom";

    EXPECT_TRUE(looks_like(10, 10, {
        "...###############...",
        ".##...............##.",
        ".#.................#.",
        "#...................#",
        "#...................#",
        "#...................#",
        "#...................#",
        "#...................#",
        "#...................#",
        "#...................#",
        ".#.................#.",
        ".##...............##.",
        "...###############...",
    }));
}

TEST_F(Shapes, RoundRectangleFilled) {
    tftlcd_draw_round_rectangle(10, 10, 30, 22, 4, 1, kInk);
    EXPECT_TRUE(looks_like(10, 10, {
        "...###############...",
        ".###################.",
        ".###################.",
        "#####################",
        "#####################",
        "#####################",
        "#####################",
        "#####################",
        "#####################",
        "#####################",
        ".###################.",
        ".###################.",
        "...###############...",
    }));
    // The full-width middle band comes first, then the corners' rows, each written once.
    const Points pixels = screen_points();
    ASSERT_GE(pixels.size(), 21u * 5);
    EXPECT_EQ(distinct(Points(pixels.begin(), pixels.begin() + 21 * 5)).size(), 21u * 5);
    for (int i = 0; i < 21 * 5; ++i) {
        const Point p = pixels[static_cast<std::size_t>(i)];
        ASSERT_TRUE(p.first >= 10 && p.first <= 30 && p.second >= 14 && p.second <= 18) << i;
    }
    for (const auto& [point, count] : write_counts(Points(pixels.begin() + 21 * 5, pixels.end())))
        EXPECT_LE(count, 2) << "(" << point.first << ", " << point.second << ") written " << count
                            << " times by the corners";
}

TEST_F(Shapes, RoundRectangleOfRadiusZeroIsThePlainRectangle) {
    tftlcd_draw_round_rectangle(10, 10, 30, 22, 0, 1, kInk);
    const std::set<Point> filled = distinct(screen_points());
    panel().clear_log();
    tftlcd_draw_rectangle(10, 10, 30, 22, 1, kInk);
    EXPECT_EQ(filled, distinct(screen_points()));

    panel().clear_log();
    tftlcd_draw_round_rectangle(10, 10, 30, 22, 0, 0, kInk);
    const auto counts = write_counts(screen_points());
    panel().clear_log();
    tftlcd_draw_rectangle(10, 10, 30, 22, 0, kInk);
    const auto plain = write_counts(screen_points());
    ASSERT_EQ(counts.size(), plain.size());
    for (const auto& [point, count] : plain) {
        const bool corner = (point.first == 10 || point.first == 30) && (point.second == 10 || point.second == 22);
        EXPECT_EQ(counts.at(point), count + (corner ? 2 : 0)) << "(" << point.first << ", " << point.second << ")";
    }
}

// ---- circles ----

TEST_F(Shapes, CircleOfRadiusZero) {
    tftlcd_draw_circle(50, 60, 0, 0, kInk);
    EXPECT_EQ(screen_points(), Points(8, Point{50, 60}));
    panel().clear_log();
    tftlcd_draw_circle(50, 60, 0, 1, kInk);
    EXPECT_EQ(screen_points(), Points(1, Point{50, 60})) << "the four one-point spans are one point";
}

// Outlines and filled circles of small radii, each from (x - radius, y - radius).
TEST_F(Shapes, SmallCirclesLookRound) {
    struct Case {
        int x, y, radius, fill;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        {50, 60, 1, 0,
         {
             ".#.",
             "#.#",
             ".#.",
         }},
        {50, 60, 2, 1,
         {
             ".###.",
             "#####",
             "#####",
             "#####",
             ".###.",
         }},
        {100, 100, 5, 0,
         {
             "...#####...",
             "..#.....#..",
             ".#.......#.",
             "#.........#",
             "#.........#",
             "#.........#",
             "#.........#",
             "#.........#",
             ".#.......#.",
             "..#.....#..",
             "...#####...",
         }},
        {100, 100, 5, 1,
         {
             "...#####...",
             "..#######..",
             ".#########.",
             "###########",
             "###########",
             "###########",
             "###########",
             "###########",
             ".#########.",
             "..#######..",
             "...#####...",
         }},
    };
    for (const Case& c : cases) {
        paint_gram(kBackground);
        tftlcd_draw_circle(c.x, c.y, c.radius, c.fill, kInk);
        EXPECT_TRUE(looks_like(c.x - c.radius, c.y - c.radius, c.picture))
            << "radius " << c.radius << (c.fill ? ", filled" : ", outline");
    }
}

// The first pass of the midpoint circle, at offsets (0, radius): the outline's eight
// pixels in their order, and the filled circle's first run, the centre row.
TEST_F(Shapes, CircleFirstPassOrder) {
    tftlcd_draw_circle(50, 60, 3, 0, kInk);
    const Points outline = screen_points();
    ASSERT_GE(outline.size(), 8u);
    const Points first_pass = {{50, 63}, {53, 60}, {50, 63}, {47, 60}, {53, 60}, {50, 57}, {50, 57}, {47, 60}};
    EXPECT_EQ(Points(outline.begin(), outline.begin() + 8), first_pass);

    panel().clear_log();
    tftlcd_draw_circle(50, 60, 3, 1, kInk);
    const Points filled = screen_points();
    const Points centre_row = lines_of({{47, 60, 53, 60}});
    ASSERT_GE(filled.size(), centre_row.size());
    EXPECT_EQ(Points(filled.begin(), filled.begin() + static_cast<long>(centre_row.size())), centre_row);
}

// Over a range of radii: the outline has the circle's eight symmetries, and the filled
// circle is the outline with each row filled in between (its span ends are outline pixels).
TEST_F(Shapes, FilledCirclesAreTheirOutlinesFilledIn) {
    const int cx = 150, cy = 110;
    for (int radius = 0; radius <= 40; radius += (radius < 12 ? 1 : 7)) {
        panel().clear_log();
        tftlcd_draw_circle(cx, cy, radius, 0, kInk);
        const std::set<Point> outline = distinct(screen_points());
        panel().clear_log();
        tftlcd_draw_circle(cx, cy, radius, 1, kInk);
        const std::set<Point> filled = distinct(screen_points());

        for (const auto& [x, y] : outline) {
            const int dx = x - cx, dy = y - cy;
            for (const Point& mirror : {Point{cx - dx, cy + dy}, Point{cx + dx, cy - dy}, Point{cx + dy, cy + dx}}) {
                EXPECT_TRUE(outline.count(mirror)) << "radius " << radius << " (" << x << ", " << y << ")";
            }
            EXPECT_TRUE(filled.count({x, y})) << "radius " << radius << " outline pixel not covered";
        }
        std::map<int, std::pair<int, int>> rows;  // row -> (leftmost, rightmost)
        for (const auto& [x, y] : filled) {
            auto [it, fresh] = rows.try_emplace(y, x, x);
            if (!fresh) it->second = {std::min(it->second.first, x), std::max(it->second.second, x)};
        }
        std::size_t spanned = 0;
        for (const auto& [y, ends] : rows) {
            spanned += static_cast<std::size_t>(ends.second - ends.first + 1);
            EXPECT_TRUE(outline.count({ends.first, y}) && outline.count({ends.second, y}))
                << "radius " << radius << " row " << y;
        }
        EXPECT_EQ(spanned, filled.size()) << "radius " << radius << ": every row is one run";
    }
}

// ---- ellipses ----

// The segments of the (100, 100, 3, 2) ellipse, upper row to lower row, left then right.
// Truncation toward zero makes the right side of the middle rows (103, 100)->(102, 101).
const Segments kSmallEllipse = {
    {100, 98, 97, 99}, {100, 98, 102, 99}, {97, 99, 97, 100}, {102, 99, 103, 100},
    {97, 100, 97, 101}, {103, 100, 102, 101}, {97, 101, 100, 102}, {102, 101, 100, 102},
};

TEST_F(Shapes, EllipseOutlineIsAChainOfRowSegments) {
    tftlcd_draw_elliptic(100, 100, 3, 2, 0, kInk);
    const Points pixels = screen_points();
    std::map<Point, int> once;
    for (const Point& p : distinct(lines_of(kSmallEllipse))) once[p] = 1;
    EXPECT_EQ(write_counts(pixels), once) << "each segment's points, as runs, a point the segments share once";
}

TEST_F(Shapes, FilledEllipseAddsATwoRowBlockAfterEachRowsSegments) {
    tftlcd_draw_elliptic(100, 100, 3, 2, 1, kInk);
    const Points pixels = screen_points();
    Points expected;
    for (std::size_t row = 0; row < kSmallEllipse.size(); row += 2) {
        const auto& left = kSmallEllipse[row];
        const auto& right = kSmallEllipse[row + 1];
        const Points lines = lines_of({left, right});
        expected.insert(expected.end(), lines.begin(), lines.end());
        // From the left boundary of the upper row to the right boundary of the lower one.
        for (int y = left[1]; y <= right[3]; ++y)
            for (int x = left[0]; x <= right[2]; ++x) expected.emplace_back(x, y);
    }
    EXPECT_EQ(distinct(pixels), distinct(expected));
    // A row two blocks and their segments cover is written once, each point once.
    EXPECT_LT(pixels.size(), expected.size());
    for (const auto& [point, count] : write_counts(pixels))
        EXPECT_EQ(count, 1) << "(" << point.first << ", " << point.second << ")";
}

TEST_F(Shapes, EllipseWithoutWidthIsAVerticalLineDrawnTwice) {
    tftlcd_draw_elliptic(40, 50, 0, 3, 0, kInk);
    Segments twice;
    for (int y = 47; y < 53; ++y) {
        twice.push_back({40, y, 40, y + 1});
        twice.push_back({40, y, 40, y + 1});
    }
    EXPECT_EQ(screen_points(), lines_of(twice));
}

TEST_F(Shapes, EllipseWithoutHeightDrawsNothing) {
    for (int b : {0, -3}) {
        tftlcd_draw_elliptic(40, 50, 10, b, 1, kInk);
        EXPECT_TRUE(log().empty()) << "b " << b;
    }
}

TEST_F(Shapes, EllipseSkipsSegmentsWithOffScreenColumns) {
    for (int centre : {2, 317}) {
        panel().clear_log();
        tftlcd_draw_elliptic(centre, 100, 10, 5, 0, kInk);
        const Points outline = addressed_screen_points();
        ASSERT_FALSE(outline.empty());
        for (const auto& [x, y] : outline) {
            EXPECT_GE(x, 0) << "(" << x << ", " << y << ")";
            EXPECT_LT(x, 320) << "(" << x << ", " << y << ")";
        }
        // Every segment on one side has an end off the screen, so no fill block is drawn.
        panel().clear_log();
        tftlcd_draw_elliptic(centre, 100, 10, 5, 1, kInk);
        EXPECT_EQ(addressed_screen_points(), outline) << "centre " << centre;
    }
}

// Regressions: boundaries beyond the int range, and a b whose square overflows an int.
TEST_F(Shapes, EllipseWithHugeAxes) {
    tftlcd_draw_elliptic(160, 120, INT_MAX, 2, 1, kInk);
    EXPECT_TRUE(screen_points().empty()) << "every segment has an end beyond the screen";

    panel().set_logging(false);
    const std::uint64_t before = pixel_strobes();
    tftlcd_draw_elliptic(160, 120, 0, 46341, 0, kInk);
    EXPECT_EQ(pixel_strobes() - before, 240u) << "each screen row's point once, though the segments either side "
                                                 "of it on both sides reach it; nothing beyond the screen";
    int inked = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (panel().screen(x, y) == kBackground) continue;
            EXPECT_EQ(x, 160) << "row " << y;
            ++inked;
        }
    }
    EXPECT_GT(inked, 0);
}

// Regression: shapes whose corners or rows reach past the int range overflowed. Such
// coordinates are held at the end of the range now, and what lies there is off the screen:
// nothing of it is drawn, and nothing wraps onto the screen.
TEST_F(Shapes, ShapesAtTheIntLimitsDrawOnlyWhatLiesOnTheScreen) {
    const auto writes = [&](const std::function<void()>& draw) {
        panel().clear_log();
        draw();
        return pixel_values().size();
    };
    EXPECT_EQ(writes([] { tftlcd_draw_circle(100, 100, 3, 0, kInk); }), 24u) << "the twin on the screen";
    EXPECT_EQ(writes([] { tftlcd_draw_circle(INT_MAX, 100, 3, 0, kInk); }), 0u);
    EXPECT_EQ(writes([] { tftlcd_draw_circle(100, INT_MIN, 3, 1, kInk); }), 0u);
    EXPECT_EQ(writes([] { tftlcd_draw_circle(INT_MAX, 100, 3, 1, kInk); }), 0u);
    EXPECT_EQ(writes([] { tftlcd_draw_elliptic(100, INT_MAX, 0, 2, 0, kInk); }), 0u);
    // The most negative radius holds the corner centres at the ends of the range: each
    // straight edge, clamped, runs the screen's full width or height; the corner pixels lie
    // beyond it.
    paint_gram(kBackground);
    EXPECT_EQ(writes([] { tftlcd_draw_round_rectangle(10, 10, 30, 22, INT_MIN, 0, kInk); }), 2u * 320 + 2 * 240);
    EXPECT_EQ(screen_pixels_not(kBackground), 2 * 320 + 2 * 240 - 4) << "two rows and two columns, crossing";
}

// ---- controller-coordinate outlines ----

class ControllerShapes : public ControllerPenGraphics {};

TEST_F(ControllerShapes, RectangleIsFourLinesInOrder) {
    LCD_DrawRectangle(10, 20, 14, 23);
    const Points cells = as_points(gram_writes());
    ASSERT_EQ(cells.size(), 6u + 5u + 6u + 5u) << "distance + 2 writes a line";
    // Each line starts with its start point written twice.
    EXPECT_EQ(Points(cells.begin(), cells.begin() + 2), Points(2, Point{10, 20}));
    EXPECT_EQ(cells[5], (Point{14, 20}));
    EXPECT_EQ(Points(cells.begin() + 6, cells.begin() + 8), Points(2, Point{10, 20}));
    EXPECT_EQ(cells[10], (Point{10, 23}));
    EXPECT_EQ(Points(cells.begin() + 11, cells.begin() + 13), Points(2, Point{10, 23}));
    EXPECT_EQ(cells[16], (Point{14, 23}));
    EXPECT_EQ(Points(cells.begin() + 17, cells.begin() + 19), Points(2, Point{14, 20}));
    EXPECT_EQ(cells[21], (Point{14, 23}));
    std::set<Point> border;
    for (int x = 10; x <= 14; ++x) border.insert({x, 20}), border.insert({x, 23});
    for (int y = 20; y <= 23; ++y) border.insert({10, y}), border.insert({14, y});
    EXPECT_EQ(distinct(cells), border);
    for (std::uint16_t value : pixel_values()) EXPECT_EQ(value, kInk);
}

TEST_F(ControllerShapes, RectangleOnOnePointWritesItEightTimes) {
    LCD_DrawRectangle(30, 40, 30, 40);
    EXPECT_EQ(as_points(gram_writes()), Points(8, Point{30, 40}));
}

TEST_F(ControllerShapes, CircleOfRadiusZeroWritesTheCentreNineTimesAndOneStray) {
    Draw_Circle(100, 150, 0);
    Points expected(9, {100, 150});
    expected.emplace_back(101, 149);
    EXPECT_EQ(as_points(gram_writes()), expected);
}

TEST_F(ControllerShapes, CircleOfRadiusFiveSetsTwentyFourPixels) {
    Draw_Circle(100, 150, 5);
    const Points cells = as_points(gram_writes());
    EXPECT_EQ(distinct(cells).size(), 24u);
    // Its first pass is the axis points: left, right, bottom, left again, top, ...
    ASSERT_GE(cells.size(), 10u);
    const Points first_pass = {{95, 150}, {105, 150}, {100, 155}, {95, 150}, {100, 145},
                               {105, 150}, {100, 145}, {100, 155}, {95, 150}};
    EXPECT_EQ(Points(cells.begin(), cells.begin() + 9), first_pass);
    for (std::uint16_t value : pixel_values()) EXPECT_EQ(value, kInk);
}

}  // namespace
