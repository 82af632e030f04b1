// The bench's own arithmetic: the whole-cycle floor of a strobe at a clock, the targets'
// figures from an operation's counts, and the report's JSON keeping every row.
#include <gtest/gtest.h>

#include <string>

#include "sim/emu/bench.h"

namespace {

using sim::emu::BenchFigure;
using sim::emu::BenchReport;
using sim::emu::BenchTarget;

// The floor is the larger of one 100 ns write cycle and WR low plus WR high (50 ns each),
// every figure rounded up to whole cycles on its own.
TEST(BenchFloor, TheLargerOfAWriteCycleAndBothHalvesInWholeCycles) {
    struct Case {
        std::uint32_t hz;
        unsigned floor;
    };
    const Case cases[] = {
        {47'923'200, 6},   // 4.79 -> 5 for the cycle, but 2.40 -> 3 for each half
        {100'000'000, 10},  // both exactly 10
        {30'000'000, 4},    // 3 for the cycle, 1.5 -> 2 for each half
        {25'000'000, 4},    // 2.5 -> 3, 1.25 -> 2 twice
        {1'000'000'000, 100},
    };
    for (const Case& c : cases) {
        BenchReport r;
        r.core_clock_hz = c.hz;
        EXPECT_EQ(r.strobe_floor_cycles(), c.floor) << c.hz << " Hz";
    }
}

BenchFigure measured(const char* what, std::uint64_t cycles, std::uint64_t pixels) {
    BenchFigure f;
    f.what = what;
    f.function = what;
    f.present = true;
    f.image = "showcase";
    f.cycles = cycles;
    f.pixels = pixels;
    f.write_strobes = pixels;
    return f;
}

const BenchTarget& target(const std::vector<BenchTarget>& targets, const std::string& starts_with) {
    for (const BenchTarget& t : targets)
        if (t.figure.rfind(starts_with, 0) == 0) return t;
    static const BenchTarget none{};
    ADD_FAILURE() << "no target " << starts_with;
    return none;
}

// Each target from the figures it is made of: per pixel over the floor (a single pixel over
// six floors), a bound met only at or inside it, a figure not measured never met.
TEST(BenchTargets, FromTheFiguresAndTheirBounds) {
    BenchReport r;
    r.board = sim::Board::lpc17xx;
    r.core_clock_hz = 100'000'000;  // floor 10
    r.figures = {measured("LCD_Clear", 110'000, 10'000), measured("LCD_Fill", 110'001, 10'000),
                 measured("single pixel", 2'400, 10), measured("bitmap burst", 0, 0)};
    r.paragraph.present = true;
    r.paragraph.cycles = 1'000'000;
    r.paragraph.inked_glyphs = 100;
    r.paragraph.glyph_cycles = 400'000;
    r.paragraph.characters = 120;
    r.showcase_drawing_ms = 120.5;
    r.margins = {{"WR low pulse", 60'000, 50'000}, {"write cycle", 109'000, 100'000}};
    const std::vector<BenchTarget> t = sim::emu::bench_targets(r);

    EXPECT_DOUBLE_EQ(target(t, "LCD_Clear").value, 1.1);
    EXPECT_TRUE(target(t, "LCD_Clear").met());
    EXPECT_FALSE(target(t, "LCD_Fill").met()) << "a cycle over the bound";
    EXPECT_DOUBLE_EQ(target(t, "single pixel").value, 4.0);
    EXPECT_TRUE(target(t, "single pixel").met());
    EXPECT_FALSE(target(t, "bitmap burst").measured) << "no pixel: nothing to divide";
    EXPECT_FALSE(target(t, "bitmap burst").met());
    EXPECT_FALSE(target(t, "filled circle").measured) << "a row the report does not hold";
    EXPECT_DOUBLE_EQ(target(t, "Unicode paragraph").value, 10'000.0);
    EXPECT_TRUE(target(t, "Unicode paragraph").met());
    EXPECT_DOUBLE_EQ(r.paragraph.layout_cycles_per_character(), 5'000.0);
    EXPECT_FALSE(target(t, "showcase").met()) << "120 ms is the LPC17xx's bound";

    // The smallest margin is the write cycle's 9 %: a minimum, not met.
    const BenchTarget& margin = target(t, "smallest margin");
    EXPECT_EQ(margin.figure, "smallest margin over a datasheet minimum (write cycle)");
    EXPECT_NEAR(margin.value, 9.0, 1e-9);
    EXPECT_TRUE(margin.at_least);
    EXPECT_FALSE(margin.met());
}

TEST(BenchJson, KeepsEveryRowTheParagraphTheMarginsAndTheTargets) {
    BenchReport r;
    r.core_clock_hz = 47'923'200;
    r.figures = {measured("LCD_Clear", 480'000, 76'800), measured("rounded rectangle", 1'000'000, 50'000)};
    BenchFigure absent;
    absent.what = "highlighted glyph";
    absent.function = "tftlcd_text_highlight_on";
    r.figures.push_back(absent);
    r.margins = {{"WR low pulse", 62'598, 50'000}};
    const std::string json = sim::emu::bench_json({r});
    for (const char* expected :
         {"\"what\": \"LCD_Clear\"", "\"what\": \"rounded rectangle\"", "\"what\": \"highlighted glyph\", "
          "\"function\": \"tftlcd_text_highlight_on\", \"present\": false",
          "\"strobe_floor_cycles\": 6", "\"paragraph\": {\"present\": false}", "\"figure\": \"WR low pulse\"",
          "\"targets\": [", "\"figure\": \"LCD_Clear / floor\""})
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
}

}  // namespace
