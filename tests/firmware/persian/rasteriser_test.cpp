// The glyph rasteriser through the simulated panel: brush patterns and their write order,
// the block glyphs' points (as runs), scaling, italic, highlight, the line break and the
// vertical wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/board_fixture.h"
#include "lcd.h"

namespace {

using testing_support::ScreenPoint;

// The points written, in the order of their rows and columns: the block glyphs go out as
// runs, whose order within a glyph is not the order of its pixels.
std::vector<std::pair<int, int>> sorted(const std::vector<ScreenPoint>& points) {
    std::vector<std::pair<int, int>> out;
    for (const ScreenPoint& p : points) out.emplace_back(p.y, p.x);
    std::sort(out.begin(), out.end());
    return out;
}

constexpr std::uint16_t kInk = 0xF800;
constexpr std::uint16_t kPaper = 0x0000;
constexpr std::uint16_t kHighlight = 0x07E0;
constexpr char kIsolatedAlef = static_cast<char>(154);  // advance 3, a stroke in column 0, rows 3-10

struct Offset {
    int dx, dy;
};

// Each effect's pixels for one glyph pixel, in the order they must be written.
const std::vector<Offset> kPatterns[] = {
    {},  // effect 0: the size x size block, see block()
    {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}},
    {{0, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}, {0, 2}},
    {{0, 0}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}},
    {{0, 0}, {0, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1}, {2, 1}, {-1, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
};

std::vector<Offset> block(int size) {
    std::vector<Offset> out;
    for (int k = 0; k < size; ++k)
        for (int l = 0; l < size; ++l) out.push_back({k, l});
    return out;
}

std::vector<Offset> pattern(int effect_code, int size) { return effect_code == 0 ? block(size) : kPatterns[effect_code]; }

class Rasteriser : public testing_support::BoardTest {
protected:
    void SetUp() override {
        bring_up();
        paint_gram(kPaper);
        tftlcd_set_font_color(kInk);
        tftlcd_text_highlight_color(kHighlight);
        tftlcd_text_highlight_off();
        tftlcd_italic_off();
        tftlcd_font_effect(0);
        tftlcd_goto_xy(0, 0);
        start_log();
    }

    // The writes of one glyph drawn fresh at the pen (x_font, y_font).
    std::vector<ScreenPoint> draw(char glyph, int size, int x, int y) {
        panel().clear_log();
        x_font = x;
        y_font = y;
        tftlcd_put_bold_char(glyph, size);
        return screen_writes();
    }

    // Ink pixels (row, column) of a glyph, read from the font table.
    static std::vector<std::pair<int, int>> ink_of(int glyph) {
        std::vector<std::pair<int, int>> out;
        const int width = static_cast<int>((font12x16[glyph][0] >> 12) & 0xFF);
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < width; ++c)
                if ((font12x16[glyph][r] >> c) & 1u) out.emplace_back(r, c);
        return out;
    }
};

TEST_F(Rasteriser, IsolatedAlefAtSizeOneIsAStrokeInColumn317) {
    const auto writes = draw(kIsolatedAlef, 1, 0, 0);
    std::vector<ScreenPoint> expected;
    for (int y = 3; y <= 10; ++y) expected.push_back({317, y});
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(x_font, 3);
    EXPECT_EQ(y_font, 0);
}

TEST_F(Rasteriser, EveryEffectWritesItsPatternAtEveryInkPixelInOrder) {
    // Glyph 154 has one ink pixel per row, column 0 of rows 3-10, so the writes are the
    // pattern at each anchor (317, y + s * row), top row first.
    const int y0 = 40;
    for (int effect_code = 0; effect_code <= 5; ++effect_code) {
        for (int size = 1; size <= 3; ++size) {
            tftlcd_font_effect(effect_code);
            std::vector<ScreenPoint> expected;
            for (int r = 3; r <= 10; ++r)
                for (const Offset& o : pattern(effect_code, size)) expected.push_back({317 + o.dx, y0 + size * r + o.dy});
            const auto writes = draw(kIsolatedAlef, size, 0, y0);
            if (effect_code == 0) {
                EXPECT_EQ(sorted(writes), sorted(expected)) << "the block, each point once, size " << size;
            } else {
                EXPECT_EQ(writes, expected) << "effect " << effect_code << " size " << size;
            }
            EXPECT_EQ(x_font, 3 * size) << "effect " << effect_code << " size " << size;
        }
    }
}

TEST_F(Rasteriser, AnchorsStepBySizeFromTheRightmostColumn) {
    // The letter A (rows 2-11, 7 columns of ink) at effect 0: each ink pixel (r, c) is the
    // size x size block whose top left is (317 - x_font - s c, y_font + s r).
    for (int size = 1; size <= 3; ++size) {
        std::set<std::pair<int, int>> expected;
        for (auto [r, c] : ink_of('A'))
            for (int k = 0; k < size; ++k)
                for (int l = 0; l < size; ++l) expected.insert({317 - 20 - size * c + k, 30 + size * r + l});
        std::set<std::pair<int, int>> got;
        for (const ScreenPoint& p : draw('A', size, 20, 30)) got.insert({p.x, p.y});
        EXPECT_EQ(got, expected) << "size " << size;
        EXPECT_EQ(x_font, 20 + 8 * size);
    }
}

TEST_F(Rasteriser, SizeTwoAlefCoversTwoColumnsAndRowsSixToTwentyOne) {
    draw(kIsolatedAlef, 2, 0, 0);
    for (int y = 0; y < 30; ++y)
        for (int x = 310; x < 320; ++x) {
            const bool ink = (x == 317 || x == 318) && y >= 6 && y <= 21;
            EXPECT_EQ(panel().screen(x, y), ink ? kInk : kPaper) << x << "," << y;
        }
    EXPECT_EQ(x_font, 6);
}

TEST_F(Rasteriser, EffectFiveAtSizeTwoCoversWhatEffectZeroDoes) {
    auto as_set = [](const std::vector<ScreenPoint>& v) {
        std::set<std::pair<int, int>> s;
        for (const ScreenPoint& p : v) s.insert({p.x, p.y});
        return s;
    };
    tftlcd_font_effect(0);
    const auto plain = as_set(draw('A', 2, 40, 40));
    tftlcd_font_effect(5);
    EXPECT_EQ(as_set(draw('A', 2, 40, 40)), plain);
}

TEST_F(Rasteriser, EffectTwoOnTheBottomRowReachesTwoBelowIt) {
    // Any glyph with ink on row 15 (a descender).
    int glyph = -1;
    for (int g = 0; g < 183 && glyph < 0; ++g)
        if (font12x16[g][15] & 0xFFF) glyph = g;
    ASSERT_GE(glyph, 0) << "the font has no ink on row 15";
    tftlcd_font_effect(2);
    for (int size = 1; size <= 3; ++size) {
        int lowest = -1;
        for (const ScreenPoint& p : draw(static_cast<char>(glyph), size, 0, 100)) lowest = std::max(lowest, p.y);
        EXPECT_EQ(lowest, 100 + 15 * size + 2) << "size " << size;
    }
}

TEST_F(Rasteriser, ItalicShiftsRowsBySevenMinusTheRowWhateverTheSize) {
    tftlcd_italic_on();
    for (int size = 1; size <= 2; ++size) {
        std::vector<ScreenPoint> expected;
        for (auto [r, c] : ink_of('A'))
            for (int k = 0; k < size; ++k)
                for (int l = 0; l < size; ++l) expected.push_back({317 - 50 - size * c + (7 - r) + k, 20 + size * r + l});
        EXPECT_EQ(sorted(draw('A', size, 50, 20)), sorted(expected)) << "size " << size;
    }
    // The telling rows: row 3 of the alef moves 4 right, row 7 stays, row 10 moves 3 left.
    const auto writes = draw(kIsolatedAlef, 1, 10, 0);
    ASSERT_EQ(writes.size(), 8u);
    EXPECT_EQ(writes.front(), (ScreenPoint{307 + 4, 3}));
    EXPECT_EQ(writes[4], (ScreenPoint{307, 7}));
    EXPECT_EQ(writes.back(), (ScreenPoint{307 - 3, 10}));
}

TEST_F(Rasteriser, ItalicReachesSevenRightOnRowZeroAndEightLeftOnRowFifteen) {
    // The highlighted cell makes every row visible: row 0 starts 7 right of upright, row 15
    // 8 left, at any size.
    tftlcd_italic_on();
    tftlcd_text_highlight_on();
    for (int size = 1; size <= 3; ++size) {
        const auto writes = sorted(draw(' ', size, 100, 10));
        // The rightmost point of the first screen row: column 0's block, 7 right.
        int first_row_right = -1;
        for (const auto& [y, x] : writes)
            if (y == 10) first_row_right = std::max(first_row_right, x);
        EXPECT_EQ(first_row_right, 217 + 7 + size - 1) << "size " << size;
        // The leftmost point of the last: row 15, column 3 (the space is 4 wide), 8 left.
        EXPECT_EQ(writes.back().first, 10 + 15 * size + size - 1) << "size " << size;
        int last_row_left = 320;
        for (const auto& [y, x] : writes)
            if (y == writes.back().first) last_row_left = std::min(last_row_left, x);
        EXPECT_EQ(last_row_left, 217 - 3 * size - 8) << "size " << size;
    }
}

TEST_F(Rasteriser, HighlightPaintsTheWholeCellIncludingTheBlankAdvance) {
    tftlcd_text_highlight_on();
    const auto writes = draw(kIsolatedAlef, 1, 0, 0);
    EXPECT_EQ(writes.size(), 3u * 16u);
    for (int y = 0; y < 20; ++y)
        for (int x = 310; x < 320; ++x) {
            std::uint16_t want = kPaper;
            if (x >= 315 && x <= 317 && y < 16) want = (x == 317 && y >= 3 && y <= 10) ? kInk : kHighlight;
            EXPECT_EQ(panel().screen(x, y), want) << x << "," << y;
        }
}

TEST_F(Rasteriser, WithHighlightTheLastWrittenPatternWins) {
    // Effect 1 (plus): the background plus of column 1 covers the ink pixel to its right,
    // and the ink plus of the next row puts ink back above itself. So in column 317 ink
    // survives on rows 2-9 only; the right arms (column 318) on rows 3-10 are never covered.
    tftlcd_font_effect(1);
    tftlcd_text_highlight_on();
    const int y0 = 20;
    draw(kIsolatedAlef, 1, 0, y0);
    for (int r = -1; r <= 16; ++r) {
        EXPECT_EQ(panel().screen(317, y0 + r), (r >= 2 && r <= 9) ? kInk : kHighlight) << "row " << r;
        EXPECT_EQ(panel().screen(318, y0 + r), (r >= 3 && r <= 10) ? kInk : (r >= 0 && r <= 15) ? kHighlight : kPaper)
            << "row " << r;
        EXPECT_EQ(panel().screen(316, y0 + r), kHighlight) << "row " << r;
    }
}

TEST_F(Rasteriser, WithoutHighlightTheGlyphIsTransparent) {
    paint_gram(0x1234);
    draw('A', 2, 0, 0);
    for (const ScreenPoint& p : screen_writes()) EXPECT_EQ(panel().screen(p.x, p.y), kInk);
    EXPECT_EQ(pixel_values(), std::vector<std::uint16_t>(screen_writes().size(), kInk));
}

TEST_F(Rasteriser, PutCharIsBoldCharAtSizeOnePlainUpright) {
    for (int glyph : {0, 65, 129, 154, 165, 182}) {
        tftlcd_text_highlight_on();
        tftlcd_font_effect(0);
        tftlcd_italic_off();
        const auto reference = draw(static_cast<char>(glyph), 1, 30, 50);
        const int after = x_font;
        // put_char ignores effect and italic.
        tftlcd_font_effect(4);
        tftlcd_italic_on();
        panel().clear_log();
        x_font = 30;
        y_font = 50;
        tftlcd_put_char(static_cast<char>(glyph));
        EXPECT_EQ(screen_writes(), reference) << glyph;
        EXPECT_EQ(x_font, after) << glyph;
    }
}

TEST_F(Rasteriser, PassingTheLeftEdgeStartsTheNextLineAfterTheGlyph) {
    struct Case {
        int x_font, size;
        bool breaks;
    };
    // 'A' advances 8 x size; the line ends once x_font reaches 320.
    const Case cases[] = {{315, 1, true}, {312, 1, true}, {311, 1, false}, {304, 2, true}, {303, 2, false}};
    for (const Case& c : cases) {
        tftlcd_goto_xy(10, 32);
        const auto writes = draw('A', c.size, c.x_font, 32);
        EXPECT_FALSE(writes.empty());
        if (c.breaks) {
            EXPECT_EQ(x_font, 10) << c.x_font;
            EXPECT_EQ(y_font, 32 + 16 * c.size) << c.x_font;
        } else {
            EXPECT_EQ(x_font, c.x_font + 8 * c.size) << c.x_font;
            EXPECT_EQ(y_font, 32) << c.x_font;
        }
    }
    // The glyph that crosses the edge is drawn where it was computed, left of column 0.
    tftlcd_goto_xy(0, 0);
    const auto writes = draw('A', 1, 315, 0);
    const bool drawn_at_the_left_edge =
        std::any_of(writes.begin(), writes.end(), [](const ScreenPoint& p) { return p.x == 2; });
    EXPECT_TRUE(drawn_at_the_left_edge);
}

TEST_F(Rasteriser, OnlyAYFontAbove240WrapsToTheTop) {
    // Spaces have no ink: the pen moves without writing below the screen.
    tftlcd_goto_xy(0, 224);
    x_font = 316;
    tftlcd_put_bold_char(' ', 1);
    EXPECT_EQ(y_font, 240);
    EXPECT_EQ(x_font, 0);
    x_font = 316;
    tftlcd_put_bold_char(' ', 1);
    EXPECT_EQ(y_font, 0);
    // At size 2 from 208: 240 stays, 272 wraps.
    tftlcd_goto_xy(0, 208);
    x_font = 312;
    tftlcd_put_bold_char(' ', 2);
    EXPECT_EQ(y_font, 240);
    x_font = 312;
    tftlcd_put_bold_char(' ', 2);
    EXPECT_EQ(y_font, 0);
}

TEST_F(Rasteriser, SizeBelowOneDrawsNothingAndLeavesThePen) {
    tftlcd_text_highlight_on();
    for (int size : {0, -1, -1000}) {
        tftlcd_goto_xy(40, 50);
        EXPECT_TRUE(draw('A', size, 40, 50).empty()) << size;
        EXPECT_EQ(x_font, 40) << size;
        EXPECT_EQ(y_font, 50) << size;
    }
}

TEST_F(Rasteriser, IndicesWithoutAGlyphDrawTheSameBoxInAnEightColumnCell) {
    // Indices 183-255 name no glyph: each draws one substitute box and advances 8 x size.
    std::vector<ScreenPoint> first;
    for (int index = 183; index <= 255; ++index) {
        for (int size = 1; size <= 2; ++size) {
            const auto writes = draw(static_cast<char>(index), size, 100, 60);
            ASSERT_FALSE(writes.empty()) << index;
            for (const ScreenPoint& p : writes) {
                EXPECT_LE(p.x, 217 + size - 1) << index;
                EXPECT_GT(p.x, 217 - 8 * size) << index;
                EXPECT_GE(p.y, 60) << index;
                EXPECT_LT(p.y, 60 + 16 * size) << index;
            }
            EXPECT_EQ(x_font, 100 + 8 * size) << index;
            if (size == 1) {
                if (first.empty()) first = writes;
                EXPECT_EQ(writes, first) << index;
            }
        }
    }
}

// ---- what lies off the screen, and sizes up to INT_MAX ----

// Every write the glyph's pixel order gives, wherever it lies: rows top down, columns from the
// right, each glyph pixel's pattern complete (ink, or the highlight when it is on).
std::vector<std::pair<std::int64_t, std::int64_t>> all_writes(int glyph, int size, int effect_code, bool slanted,
                                                              bool highlighted, int x, int y) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    const int width = static_cast<int>((font12x16[glyph][0] >> 12) & 0xFF);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < width; ++c) {
            if (!((font12x16[glyph][r] >> c) & 1u) && !highlighted) continue;
            const std::int64_t ax = 317 - x - size * c + (slanted ? 7 - r : 0), ay = y + size * r;
            for (const Offset& o : pattern(effect_code, size)) out.push_back({ax + o.dx, ay + o.dy});
        }
    return out;
}

std::vector<ScreenPoint> on_screen(const std::vector<std::pair<std::int64_t, std::int64_t>>& points) {
    std::vector<ScreenPoint> out;
    for (auto [x, y] : points)
        if (x >= 0 && x < 320 && y >= 0 && y < 240) out.push_back({static_cast<int>(x), static_cast<int>(y)});
    return out;
}

TEST_F(Rasteriser, OnlyPointsOnTheScreenAreWrittenBrushesInTheOrderOfTheGlyphsPixels) {
    struct Case {
        const char* what;
        int glyph, size, effect_code;
        bool slanted, highlighted;
        int x, y;
    };
    const Case cases[] = {
        {"italic rows past the right edge", ' ', 2, 1, true, true, 0, 50},
        {"brush pixels above the top", 'A', 1, 4, false, true, 100, 0},
        {"a glyph crossing the left edge", 'W', 2, 0, false, true, 312, 20},
        {"a glyph crossing the bottom", 'g', 3, 2, true, false, 40, 200},
    };
    for (const Case& c : cases) {
        tftlcd_font_effect(c.effect_code);
        if (c.slanted) tftlcd_italic_on(); else tftlcd_italic_off();
        if (c.highlighted) tftlcd_text_highlight_on(); else tftlcd_text_highlight_off();
        const auto all = all_writes(c.glyph, c.size, c.effect_code, c.slanted, c.highlighted, c.x, c.y);
        const auto expected = on_screen(all);
        ASSERT_LT(expected.size(), all.size()) << c.what << ": the case must reach off the screen";
        const auto writes = draw(static_cast<char>(c.glyph), c.size, c.x, c.y);
        if (c.effect_code == 0) {
            EXPECT_EQ(sorted(writes), sorted(expected)) << c.what << ": the block's points, as runs";
        } else {
            EXPECT_EQ(writes, expected) << c.what;
        }
    }
}

TEST_F(Rasteriser, AGlyphCellWhollyOffTheScreenCostsNoPixelWrites) {
    // Highlighted, so that every pixel of the cell would be written. Below the screen at size
    // 2 the rows from 256 on would be cut to rows 0-15 of the controller and show at the top.
    struct Case {
        const char* what;
        int size, effect_code, x, y;
    };
    const Case cases[] = {
        {"below the screen", 2, 0, 100, 240}, {"far below", 3, 4, 100, 242},  {"above", 1, 4, 100, -20},
        {"left of column 0", 1, 3, 330, 50},  {"right of the screen", 1, 4, -30, 50},
    };
    tftlcd_text_highlight_on();
    tftlcd_italic_on();
    for (const Case& c : cases) {
        tftlcd_font_effect(c.effect_code);
        const std::uint64_t before = panel().counters().pixel_writes;
        EXPECT_TRUE(draw('W', c.size, c.x, c.y).empty()) << c.what;
        EXPECT_EQ(panel().counters().pixel_writes, before) << c.what;
        EXPECT_EQ(screen_pixels_not(kPaper), 0) << c.what;
    }
}

TEST_F(Rasteriser, RowsClaimingMoreThanTwelveColumnsDrawTwelveAndAdvanceTheirWidth) {
    // Bits 12-19 of a row word hold its width: a width past 12 must not draw them as ink
    // (here bits 14 and 16 of the width 20), nor shift past the word.
    std::uint32_t rows[16];
    for (std::uint32_t& row : rows) row = (20u << 12) | 0xFFFu;
    panel().clear_log();
    x_font = 50;
    y_font = 10;
    persian::draw_glyph_rows(rows, 1);
    std::vector<ScreenPoint> expected;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 12; ++c) expected.push_back({317 - 50 - c, 10 + r});
    EXPECT_EQ(sorted(screen_writes()), sorted(expected));
    EXPECT_EQ(x_font, 70);
}

TEST_F(Rasteriser, SizesUpToIntMaxAreDefined) {
    // At such sizes only glyph row 0 can reach the screen, and of it only columns 0 and 1:
    // column 0's block starts at x 317 - x_font and covers the columns right of it, column 1's
    // ends there and covers all on its left. The pen passes the left edge after every glyph and
    // the line break wraps to the top. Row 0 of glyph 154 (alef) has no ink.
    tftlcd_set_font_color(kInk);
    tftlcd_text_highlight_color(kHighlight);
    constexpr int kGafInitial = 1;  // row 0: ink in column 1 only
    ASSERT_EQ(font12x16[kGafInitial][0] & 0xFFFu, 0x002u);
    struct Case {
        const char* what;
        int glyph, size;
        bool slanted, highlighted;
        int x, y;
        std::int64_t writes;  // each a different pixel of the screen
    };
    const Case cases[] = {
        {"2^27, no ink on row 0", 154, 1 << 27, false, false, 0, 0, 0},
        {"2^27, highlighted: the whole width", 154, 1 << 27, false, true, 0, 232, 320 * 8},
        // Either side of the largest size drawn with 32-bit coordinates.
        {"2^26 - 1, highlighted: the whole width", 154, (1 << 26) - 1, false, true, 0, 232, 320 * 8},
        {"2^26, highlighted: the whole width", 154, 1 << 26, false, true, 0, 232, 320 * 8},
        {"2^26 - 1 in italic: column 1 covers columns 0-313", kGafInitial, (1 << 26) - 1, true, false, 10, 230, 314 * 10},
        {"INT_MAX: column 1 covers columns 0-306", kGafInitial, INT_MAX, false, false, 10, 230, 307 * 10},
        {"INT_MAX in italic: row 0 moves 7 right", kGafInitial, INT_MAX, true, false, 10, 230, 314 * 10},
        {"1000 at x_font 300: columns 0-16", kGafInitial, 1000, false, false, 300, 0, 17 * 240},
        {"1000 highlighted at x_font 319: column 0 covers the width", 154, 1000, false, true, 319, 220, 320 * 20},
        {"2^30 below the screen", kGafInitial, 1 << 30, false, true, 0, 240, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        paint_gram(kPaper);
        if (c.slanted) tftlcd_italic_on(); else tftlcd_italic_off();
        if (c.highlighted) tftlcd_text_highlight_on(); else tftlcd_text_highlight_off();
        tftlcd_goto_xy(7, 0);  // the line start x_base
        panel().clear_log();
        x_font = c.x;
        y_font = c.y;
        tftlcd_put_bold_char(static_cast<char>(c.glyph), c.size);
        EXPECT_EQ(static_cast<std::int64_t>(screen_writes().size()), c.writes);
        EXPECT_EQ(screen_pixels_not(kPaper), c.writes);
        EXPECT_EQ(x_font, 7);
        EXPECT_EQ(y_font, 0);
    }
}

}  // namespace
