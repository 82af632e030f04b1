// The three simple calls of the Unicode text path on the simulated panel: where tft32_text puts
// a text (its measured extent at the given corner, whatever the script), that its colour is
// its own, how tft32_text_box aligns, what tft32_text_size measures, and the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "lcd.h"
#include "unicode/font.h"

namespace {

constexpr std::uint16_t kPaper = 0x0000, kInk = 0xF800, kOther = 0x07E0;

class SimpleText : public testing_support::BoardTest {
protected:
    void SetUp() override {
        bring_up();
        paint_gram(kPaper);
        tftlcd_set_font_color(kOther);
        tftlcd_text_highlight_off();
        tftlcd_italic_off();
        tftlcd_font_effect(0);
        tftlcd_goto_xy(0, 0);

        // Measured and compared in the 12x16 tables' 16-row lines (the single-byte path's own glyphs).
        unicode::set_text_font(&unicode::kTables12x16);
    }
    std::vector<std::uint16_t> screen() {
        std::vector<std::uint16_t> s;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) s.push_back(panel().screen(x, y));
        return s;
    }
    // {min x, max x, min y, max y} of the pixels other than the paper.
    std::array<int, 4> ink() {
        std::array<int, 4> e{320, -1, 240, -1};
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (panel().screen(x, y) != kPaper) e = {std::min(e[0], x), std::max(e[1], x), std::min(e[2], y), std::max(e[3], y)};
        return e;
    }
};

struct Sample {
    const char* name;
    const char* text;
    int size;
};
const Sample kSamples[] = {
    {"Persian", "سلام دنیا", 2},
    {"Latin", "Hello, world", 1},
    {"mixed", "نسخه 3.2 از KZR", 2},
};

// The text lies in its measured extent from the given top-left corner, in its own colour; moved,
// it is the same picture moved; the font colour of the pen is left as it was.
TEST_F(SimpleText, DrawsTheMeasuredExtentAtTheCornerInItsColour) {
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.name);
        const Tft32TextSize size = tft32_text_size(s.text, s.size);
        ASSERT_GT(size.width, 0);
        EXPECT_EQ(size.height, 16 * s.size);
        paint_gram(kPaper);
        EXPECT_EQ(tft32_text(30, 40, s.text, s.size, kInk), static_cast<int>(std::string(s.text).size()));
        const std::array<int, 4> e = ink();
        EXPECT_GE(e[0], 30);
        EXPECT_LE(e[0], 30 + 4 * s.size) << "starts at the corner";
        EXPECT_LE(e[1], 30 + size.width - 1 + s.size) << "a glyph's ink may pass its advance by a column";
        EXPECT_GE(e[1], 30 + size.width - 1 - 3 * s.size) << "ends at its measured width";
        EXPECT_GE(e[2], 40);
        EXPECT_LE(e[3], 40 + size.height - 1);
        const std::vector<std::uint16_t> here = screen();
        for (std::uint16_t p : here) EXPECT_TRUE(p == kPaper || p == kInk) << std::hex << p;
        EXPECT_EQ(font_color, kOther);

        paint_gram(kPaper);
        tft32_text(30 + 17, 40 + 9, s.text, s.size, kInk);
        const std::vector<std::uint16_t> moved = screen();
        for (int y = 0; y < 240 - 9; ++y)
            for (int x = 0; x < 320 - 17; ++x)
                ASSERT_EQ(moved[static_cast<std::size_t>((y + 9) * 320 + x + 17)], here[static_cast<std::size_t>(y * 320 + x)])
                    << x << "," << y;
    }
}

// In a box each line sits at the side `align` names; natural is right for Persian and left
// for Latin.
TEST_F(SimpleText, BoxAlignsEachLine) {
    struct Case {
        const char* text;
        unicode::Align align;
        unicode::Align same_as;
    };
    const Case cases[] = {
        {"سلام", unicode::Align::natural, unicode::Align::right},
        {"Hello", unicode::Align::natural, unicode::Align::left},
    };
    const int x = 40, width = 200;
    for (const char* text : {"سلام", "Hello"}) {
        SCOPED_TRACE(text);
        const int w = tft32_text_size(text, 1).width;
        struct Expected {
            unicode::Align align;
            int left;
        };
        for (const Expected ex : {Expected{unicode::Align::left, x}, Expected{unicode::Align::right, x + width - w},
                                  Expected{unicode::Align::centre, x + (width - w) / 2}}) {
            paint_gram(kPaper);
            tft32_text_box(x, 20, width, 40, text, 1, kInk, ex.align);
            const std::array<int, 4> e = ink();
            EXPECT_GE(e[0], ex.left) << static_cast<int>(ex.align);
            EXPECT_LE(e[0], ex.left + 4) << static_cast<int>(ex.align);
            EXPECT_LE(e[1], ex.left + w) << static_cast<int>(ex.align);
        }
    }
    for (const Case& c : cases) {
        paint_gram(kPaper);
        tft32_text_box(x, 20, width, 40, c.text, 1, kInk, c.align);
        const std::vector<std::uint16_t> natural = screen();
        paint_gram(kPaper);
        tft32_text_box(x, 20, width, 40, c.text, 1, kInk, c.same_as);
        EXPECT_EQ(screen(), natural) << c.text;
    }
}

// Measuring wraps at the width given: the text's own width keeps it on one line, a pixel less
// breaks it; the extent scales with the size.
TEST_F(SimpleText, MeasureWrapsAndScales) {
    const char* text = "این یک آزمایش است";
    const Tft32TextSize one = tft32_text_size(text, 1);
    EXPECT_EQ(one.height, 16);
    EXPECT_EQ(tft32_text_size(text, 1, one.width).height, 16);
    const Tft32TextSize wrapped = tft32_text_size(text, 1, one.width - 1);
    EXPECT_EQ(wrapped.height, 32);
    EXPECT_LT(wrapped.width, one.width);
    const Tft32TextSize doubled = tft32_text_size(text, 2);
    EXPECT_EQ(doubled.width, 2 * one.width);
    EXPECT_EQ(doubled.height, 32);
    EXPECT_EQ(tft32_text_size("a\nbb\nc", 1).height, 48);
    // Drawn in a box of the wrapped width it takes the lines measured.
    paint_gram(kPaper);
    tft32_text_box(0, 0, one.width - 1, 240, text, 1, kInk);
    const std::array<int, 4> e = ink();
    EXPECT_LE(e[3], wrapped.height - 1);
    EXPECT_GE(e[3], 16);
}

// Null text, sizes out of range, and text below the screen draw nothing; a text cut by the
// bottom says how much was drawn.
TEST_F(SimpleText, LimitsDrawNothingAndSayHowMuchWasDrawn) {
    EXPECT_EQ(tft32_text(10, 10, nullptr, 1, kInk), 0);
    EXPECT_EQ(tft32_text_box(10, 10, 100, 100, nullptr, 1, kInk), 0);
    EXPECT_EQ(tft32_text(10, 10, "abc", 0, kInk), 0);
    EXPECT_EQ(tft32_text(10, 10, "abc", unicode::kMaxTextSize + 1, kInk), 0);
    EXPECT_EQ(tft32_text(320, 10, "abc", 1, kInk), 0);
    EXPECT_EQ(tft32_text(10, 230, "abc", 1, kInk), 0);
    EXPECT_EQ(ink()[1], -1) << "nothing drawn";
    const Tft32TextSize none = tft32_text_size(nullptr, 1);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
    EXPECT_EQ(tft32_text_size("abc", 0).height, 0);
    EXPECT_EQ(tft32_text(10, 210, "ab\ncd", 1, kInk), 3) << "the first line and its end";
}

}  // namespace
