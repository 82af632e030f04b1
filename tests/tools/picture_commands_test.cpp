// The picture commands of the board programs: gallery, latin-screen, glyphs and font-sheet
// each write a PNG worth looking at, and fail loudly when they cannot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/run_program.h"

namespace {

using namespace tools_test;
using ::testing::HasSubstr;

struct PictureCommand {
    std::string name;                 // for the test's name
    std::vector<std::string> args;    // the command and its options; -o FILE is added
    int min_width;                    // the gallery holds two screens side by side
    int width, height;                // 0: a sheet of its own size
    bool captioned;                   // a caption strip under the 240 screen rows
    // The same command drawing the least it can, for the runs that only look at the failed
    // write: the glyph sheet of both tables at size 2 is the slowest picture of all.
    std::vector<std::string> least = args;
};

const PictureCommand kPictureCommands[] = {
    {"gallery", {"gallery", "--scale", "1"}, 2 * 320, 0, 0, true},
    {"latin_screen", {"latin-screen", "--scale", "1"}, 320, 320, 0, true},
    {"glyphs", {"glyphs", "--size", "2"}, 1, 0, 0, false, {"glyphs", "--table", "font12x16", "--size", "1", "--scale", "1"}},
    {"font_sheet", {"font-sheet", "--font", "asc2_1608"}, 1, 0, 0, false},
};

// The caption strip's paper and ink: no RGB565 colour widens to either, so neither can
// come from the screen.
constexpr std::uint32_t kCaptionPaper = 0xF4F4F2, kCaptionInk = 0x202020;

// Test names and failure messages name the command, not its bytes.
void PrintTo(const PictureCommand& command, std::ostream* os) { *os << command.name; }

using Param = std::tuple<PictureCommand, std::string>;

class PictureCommands : public ::testing::TestWithParam<Param> {
protected:
    const PictureCommand& command() const { return std::get<0>(GetParam()); }
    RunResult run_with_output(const std::string& path, bool least = false) const {
        std::vector<std::string> args{"--board", std::get<1>(GetParam())};
        const std::vector<std::string>& options = least ? command().least : command().args;
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"-o", path});
        return tft32(args);
    }
    TempDir dir;
};

TEST_P(PictureCommands, WritesAPictureWithSomethingOnIt) {
    const std::string png = dir.file("picture.png");
    const RunResult r = run_with_output(png);
    ASSERT_TRUE(r.exited) << r.describe();
    ASSERT_EQ(r.exit_code, 0) << r.describe();
    const sim::output::Image image = load_png(png);
    EXPECT_GE(image.width, command().min_width);
    EXPECT_GT(image.height, 0);
    if (command().width) {
        EXPECT_EQ(image.width, command().width);
    }
    if (command().height) {
        EXPECT_EQ(image.height, command().height);
    }
    // Ink, paper and at least one more colour (cells, labels, shapes).
    EXPECT_GE(distinct_colours(image), 3u);
    if (command().captioned) {
        // The captions lie below the screens, which stay what the firmware drew.
        ASSERT_GT(image.height, 240 + 3 * 14);
        bool caption_in_screen = false, inked = false;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t c = image.get(x, y);
                if (y < 240 && (c == kCaptionPaper || c == kCaptionInk)) caption_in_screen = true;
                if (y >= 240 && c == kCaptionInk) inked = true;
            }
        EXPECT_FALSE(caption_in_screen);
        EXPECT_TRUE(inked) << "no caption text";
    }
}

// The drawing happens before the file is opened, so this costs a run (of the least picture).
TEST_P(PictureCommands, AFolderThatDoesNotExistFailsWithAMessage) {
    const std::string png = dir.file("no-such-folder/picture.png");
    const RunResult r = run_with_output(png, true);
    EXPECT_TRUE(r.exited) << r.describe();
    EXPECT_NE(r.exit_code, 0) << r.describe();
    EXPECT_THAT(r.err, HasSubstr(png));
    EXPECT_FALSE(std::filesystem::exists(dir.file("no-such-folder")));
}

INSTANTIATE_TEST_SUITE_P(Commands, PictureCommands,
                         ::testing::Combine(::testing::ValuesIn(kPictureCommands), ::testing::Values("sam7x", "lpc17xx")),
                         [](const auto& info) { return std::get<0>(info.param).name + "_" + std::get<1>(info.param); });

// --scale enlarges every pixel of the sheet to a block.
TEST(PictureCommandOptions, ScaleEnlargesEveryPixel) {
    TempDir dir;
    const RunResult small = tft32({"font-sheet", "--font", "asc2_1206", "--scale", "1", "-o", dir.file("1.png")});
    const RunResult large = tft32({"font-sheet", "--font", "asc2_1206", "--scale", "3", "-o", dir.file("3.png")});
    ASSERT_EQ(small.exit_code, 0) << small.describe();
    ASSERT_EQ(large.exit_code, 0) << large.describe();
    const sim::output::Image one = load_png(dir.file("1.png")), three = load_png(dir.file("3.png"));
    EXPECT_EQ(three.width, 3 * one.width);
    EXPECT_EQ(three.height, 3 * one.height);
    for (int y = 0; y < one.height; y += 7)
        for (int x = 0; x < one.width; x += 5) ASSERT_EQ(three.get(3 * x + 1, 3 * y + 2), one.get(x, y)) << x << "," << y;
}

struct RefusedPicture {
    std::string what;
    std::vector<std::string> args;
};

TEST(PictureCommandOptions, RefusesBadOptionsWithExitTwo) {
    TempDir dir;
    const RefusedPicture cases[] = {
        {"an unknown font", {"font-sheet", "--font", "Font_99x99"}},
        {"a font sheet without a font", {"font-sheet"}},
        {"a glyph size above 8", {"glyphs", "--size", "9"}},
        {"an unknown glyph table", {"glyphs", "--table", "font24x16"}},
        {"a gallery scale of 0", {"gallery", "--scale", "0"}},
        {"an unknown controller", {"latin-screen", "--controller", "x"}},
        {"an unknown option", {"gallery", "--frobnicate"}},
    };
    for (const RefusedPicture& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", dir.file("refused.png")});
        const RunResult r = tft32(args);
        EXPECT_EQ(r.exit_code, 2) << r.describe();
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(std::filesystem::exists(dir.file("refused.png")));
    }
}

}  // namespace
