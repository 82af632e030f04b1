// `tft32 text`: Persian and Latin texts drawn through the board's host firmware to a PNG,
// the layout explained glyph by glyph, and the inputs it refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "tests/tools/run_program.h"

namespace {

using namespace tools_test;
using ::testing::HasSubstr;

const std::string kBeNameKhoda = "به نام خدا";

struct DrawnGlyph {
    int glyph, x_font, y_font;
};

// The glyph lines of --explain, in the order drawn.
std::vector<DrawnGlyph> explained_glyphs(const std::string& out) {
    static const std::regex line(R"(^\s*glyph\s+(\d+)\s+from 0x[0-9A-F]{2}\s+\S+\s+x_font\s+(-?\d+)\s+y_font\s+(-?\d+))");
    std::vector<DrawnGlyph> glyphs;
    std::istringstream lines(out);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_search(text, m, line)) glyphs.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])});
    }
    return glyphs;
}

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty when right < left
    bool empty() const { return right < left; }
};

// The smallest box round every pixel of `colour`, in screen pixels of a picture at `scale`.
Box bounds_of(const sim::output::Image& image, std::uint32_t colour, int scale) {
    Box box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.get(x, y) == colour) {
                box.left = std::min(box.left, x / scale);
                box.top = std::min(box.top, y / scale);
                box.right = std::max(box.right, x / scale);
                box.bottom = std::max(box.bottom, y / scale);
            }
    if (box.right < 0) return Box{};
    return box;
}

class TextCommand : public ::testing::TestWithParam<std::string> {
protected:
    // These tests are of the single-byte path (the Unicode path's are in unicode_text_command_test.cpp).
    RunResult text(std::vector<std::string> args) {
        args.insert(args.begin(), {"--board", GetParam(), "text", "--single-byte"});
        return tft32(args);
    }
    TempDir dir;
};

// A glyph 16 rows high at size s starting on the pen's row covers the 16 s rows below it;
// the pen's x counts leftwards from the right edge, so the text ends left of 320 - x.
TEST_P(TextCommand, PersianTextRendersInTheInkColourOnThePensRows) {
    struct Case {
        int size, scale, pen_x, pen_y;
        std::string ink;
        std::uint32_t ink_rgb;
    };
    for (const Case& c : {Case{3, 2, 64, 0, "0xF800", 0xFF0000}, Case{2, 1, 0, 100, "0x001F", 0x0000FF},
                          Case{1, 3, 30, 200, "2016", 0x00FF00}}) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " at " + std::to_string(c.pen_x) + "," + std::to_string(c.pen_y));
        const std::string png = dir.file("persian.png");
        const RunResult r = text({kBeNameKhoda, "-o", png, "--size", std::to_string(c.size), "--scale",
                                  std::to_string(c.scale), "--color", c.ink, "--at",
                                  std::to_string(c.pen_x) + "," + std::to_string(c.pen_y)});
        ASSERT_EQ(r.exit_code, 0) << r.describe();
        const sim::output::Image image = load_png(png);
        EXPECT_EQ(image.width, 320 * c.scale);
        EXPECT_EQ(image.height, 240 * c.scale);
        const Box ink = bounds_of(image, c.ink_rgb, c.scale);
        ASSERT_FALSE(ink.empty()) << "no pixel in the ink colour";
        EXPECT_GE(ink.top, c.pen_y);
        EXPECT_LT(ink.bottom, c.pen_y + 16 * c.size);
        EXPECT_LT(ink.right, 320 - c.pen_x);
        // Three words are much wider than one glyph.
        EXPECT_GT(ink.right - ink.left, 3 * 12 * c.size);
        // Everything else is the background (white by default).
        EXPECT_EQ(image.get(0, image.height - 1), 0xFFFFFFu);
    }
}

TEST_P(TextCommand, ExplainListsTheGlyphsOfBeNameKhodaWithTheirPens) {
    const RunResult r = text({kBeNameKhoda, "--size", "3", "--at", "64,0", "--explain", "-o", dir.file("t.png")});
    ASSERT_EQ(r.exit_code, 0) << r.describe();
    const std::vector<DrawnGlyph> glyphs = explained_glyphs(r.out);
    std::vector<int> indices;
    for (const DrawnGlyph& g : glyphs) indices.push_back(g.glyph);
    // Be initial, He final, space, Nun initial, Alef final, Mim, space, Khe initial, Dal final, Alef.
    EXPECT_THAT(indices, ::testing::ElementsAre(4, 139, 32, 135, 0, 178, 32, 11, 161, 154)) << r.out;
    ASSERT_EQ(glyphs.size(), 10u);
    EXPECT_EQ(glyphs.front().x_font, 64);
    EXPECT_EQ(glyphs.back().x_font, 211);
    for (std::size_t i = 1; i < glyphs.size(); ++i) {
        SCOPED_TRACE("glyph " + std::to_string(i + 1));
        // The pen moves left by the previous glyph's advance, whole font columns at size 3.
        EXPECT_GT(glyphs[i].x_font, glyphs[i - 1].x_font);
        EXPECT_EQ((glyphs[i].x_font - glyphs[i - 1].x_font) % 3, 0);
        EXPECT_EQ(glyphs[i].y_font, 0);
    }
    EXPECT_THAT(r.out, HasSubstr("text 1: single-byte text"));
}

// Each text continues from where the one before left the pen: two texts split at a word
// boundary draw what the whole text draws.
TEST_P(TextCommand, SeveralTextsContinueFromThePen) {
    const RunResult whole = text({kBeNameKhoda, "--size", "2", "--at", "10,20", "--explain", "-o", dir.file("whole.png")});
    const RunResult parts =
        text({"به نام", " خدا", "--size", "2", "--at", "10,20", "--explain", "-o", dir.file("parts.png")});
    ASSERT_EQ(whole.exit_code, 0) << whole.describe();
    ASSERT_EQ(parts.exit_code, 0) << parts.describe();
    const std::vector<DrawnGlyph> one = explained_glyphs(whole.out), two = explained_glyphs(parts.out);
    ASSERT_EQ(one.size(), 10u) << whole.out;
    ASSERT_EQ(two.size(), 10u) << parts.out;
    for (std::size_t i = 0; i < one.size(); ++i) {
        SCOPED_TRACE("glyph " + std::to_string(i + 1));
        EXPECT_EQ(two[i].glyph, one[i].glyph);
        EXPECT_EQ(two[i].x_font, one[i].x_font);
        EXPECT_EQ(two[i].y_font, one[i].y_font);
    }
    // The second text starts at the pen the first one left, past the first text's glyphs.
    const std::regex pen_line(R"(text 2: .*pen x_font (\d+), y_font (\d+))");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(parts.out, m, pen_line)) << parts.out;
    EXPECT_EQ(std::stoi(m[1]), two[6].x_font);
    EXPECT_EQ(std::stoi(m[2]), 20);
    EXPECT_EQ(load_png(dir.file("whole.png")), load_png(dir.file("parts.png")));
}

TEST_P(TextCommand, NinetyNineCodeUnitsFitTheConversionBuffer) {
    const RunResult r = text({std::string(99, 'a'), "-o", dir.file("t.png")});
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_TRUE(std::filesystem::exists(dir.file("t.png")));
}

struct RefusedText {
    std::string what;
    std::vector<std::string> args;  // the texts and options; -o is added
    std::string message;            // a part of what stderr must say
};

TEST_P(TextCommand, RefusesBadInputWithExitTwoAndWritesNothing) {
    std::string hundred_be;
    for (int i = 0; i < 100; ++i) hundred_be += "ب";
    const RefusedText cases[] = {
        {"a byte that never starts UTF-8", {"ab\xFF" "c"}, "byte offset 2"},
        {"a sequence cut short by the end", {"abc\xD8"}, "byte offset 3"},
        {"a lead byte followed by ASCII", {"a\xC3(b"}, "byte offset 1 (byte 0xC3): the sequence it starts is cut short"},
        {"an overlong form", {"x\xC0\x80"}, "byte offset 1"},
        {"an encoded surrogate", {"\xED\xA0\x80"}, "byte offset 0"},
        {"invalid UTF-8 in the second text", {"ok", "z\x80"}, "text 2"},
        {"a code point outside the BMP", {"a\xF0\x9F\x98\x80"}, "U+1F600"},
        {"100 Latin code units", {std::string(100, 'a')}, "100 code units"},
        {"100 Persian code units", {hundred_be}, "100 code units"},
        {"an unknown option", {"--no-such-option", "a"}, "--no-such-option"},
        {"a colour above 16 bits", {"--color", "0x10000", "a"}, "0x10000"},
        {"a colour that is no number", {"--color", "red", "a"}, "red"},
        {"a hex prefix without digits", {"--background", "0x", "a"}, "--background"},
        {"a pen that is not X,Y", {"--at", "12", "a"}, "--at"},
        {"an unknown controller", {"--controller", "93", "a"}, "93"},
        {"a size outside 1-15", {"--size", "0", "a"}, "--size"},
    };
    for (const RefusedText& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string png = dir.file("refused.png");
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", png});
        const RunResult r = text(args);
        EXPECT_TRUE(r.exited) << r.describe();
        EXPECT_EQ(r.exit_code, 2) << r.describe();
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

TEST_P(TextCommand, InvalidUtf8MessageNamesTheOffsetAndTheText) {
    const RunResult r = text({"abc", "de\xFE", "-o", dir.file("t.png")});
    EXPECT_EQ(r.exit_code, 2) << r.describe();
    EXPECT_THAT(r.err, HasSubstr("text 2"));
    EXPECT_THAT(r.err, HasSubstr("invalid UTF-8"));
    EXPECT_THAT(r.err, HasSubstr("byte offset 2"));
}

TEST_P(TextCommand, AFolderThatDoesNotExistFailsWithAMessage) {
    const std::string png = dir.file("missing/t.png");
    const RunResult r = text({"a", "-o", png});
    EXPECT_TRUE(r.exited) << r.describe();
    EXPECT_NE(r.exit_code, 0) << r.describe();
    EXPECT_THAT(r.err, HasSubstr(png));
}

INSTANTIATE_TEST_SUITE_P(Boards, TextCommand, ::testing::Values("sam7x", "lpc17xx"),
                         [](const auto& info) { return info.param; });

}  // namespace
