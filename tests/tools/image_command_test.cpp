// `tft32 image`: a fixture converted to each format, the header it writes and --check of it,
// and what the command refuses (each with the exit status and the reason).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/run_program.h"

namespace {

using namespace tools_test;
using ::testing::HasSubstr;

const std::string kFixtures = TFT32_SOURCE_DIR "/tests/picture/fixtures";

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ImageCommand, WritesAHeaderThatCheckHoldsToItsPicture) {
    TempDir dir;
    const std::string header = dir.file("logo.h");
    const RunResult r = tft32({"image", kFixtures + "/sample.png", "--format", "bitmap", "--at", "10,20", "-o", header});
    ASSERT_EQ(r.exit_code, 0) << r.describe();
    const std::string text = read_all(header);
    EXPECT_THAT(text, HasSubstr("from sample.png (CRC-32 0x"));
    EXPECT_THAT(text, HasSubstr("inline constexpr int sample_width = 37;"));
    EXPECT_THAT(text, HasSubstr("unsigned short sample[851]"));
    EXPECT_THAT(text, HasSubstr("LCD_Bitmap(273, 197, 37, 23,")) << "the grid corner of a picture at 10,20";
    const RunResult same =
        tft32({"image", kFixtures + "/sample.png", "--format", "bitmap", "--at", "10,20", "-o", header, "--check"});
    EXPECT_EQ(same.exit_code, 0) << same.describe();
    const RunResult moved =
        tft32({"image", kFixtures + "/sample.png", "--format", "bitmap", "--at", "11,20", "-o", header, "--check"});
    EXPECT_EQ(moved.exit_code, 1) << moved.describe();
    EXPECT_THAT(moved.err, HasSubstr("differs"));
    EXPECT_EQ(read_all(header), text) << "--check writes nothing";
}

// The file's name is recorded in a comment: a line break in it must not end the comment.
TEST(ImageCommand, AFileNameCannotWriteCodeIntoTheHeader) {
    TempDir dir;
    const std::string tricky = dir.file("x\nint injected = 1;.png");
    std::filesystem::copy_file(kFixtures + "/sample.png", tricky);
    const RunResult r = tft32({"image", tricky, "--name", "logo", "-o", dir.file("logo.h")});
    ASSERT_EQ(r.exit_code, 0) << r.describe();
    const std::string text = read_all(dir.file("logo.h"));
    EXPECT_THAT(text, HasSubstr("from x?int injected = 1;.png (CRC-32"));
    EXPECT_EQ(text.find("\nint injected"), std::string::npos);
}

TEST(ImageCommand, RefusesWhatNoCallCanDraw) {
    TempDir dir;
    {
        std::ofstream broken(dir.file("broken.png"), std::ios::binary);
        broken << "\x89PNG\r\n\x1a\n this is no PNG";
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        const char* message;
    };
    const Case cases[] = {
        {"unknown format", {kFixtures + "/sample.png", "--format", "jpeg"}, 2, "--format: 'jpeg'"},
        {"no such file", {dir.file("none.png")}, 1, "cannot read"},
        {"a folder", {dir.path().string()}, 1, "cannot read"},
        {"not a PNG", {dir.file("broken.png")}, 2, "not a PNG"},
        {"bad name", {kFixtures + "/sample.png", "--name", "9lives"}, 2, "not a C identifier"},
        {"bad position", {kFixtures + "/sample.png", "--at", "10"}, 2, "--at: '10'"},
        {"bad background", {kFixtures + "/sample.png", "--background", "white"}, 2, "--background"},
        {"off the screen", {kFixtures + "/sample.png", "--format", "bmp", "--at", "300,0"}, 2, "wholly on the"},
        {"left of the picture writer's reach", {kFixtures + "/sample.png", "--format", "picture", "--at", "40,0"}, 2,
         "columns 80-319"},
        {"frame not the whole screen", {kFixtures + "/sample.png", "--format", "frame"}, 2, "must be 320 x 240"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"image"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-o", dir.file("out.h")});
        const RunResult r = tft32(args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.describe();
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.h"))) << c.name << ": nothing written";
    }
}

}  // namespace
