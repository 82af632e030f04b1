// The command line as a user meets it: every case is a command line with the exit status
// and the first line of what it says (stderr, or stdout when stderr is empty). Placeholders
// in the arguments and the expected line: {dir} is a fresh folder, {file} a regular file in it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>

#include "run_program.h"

namespace {

using namespace tools_test;
using ::testing::StartsWith;

struct CommandLine {
    const char* what;
    std::vector<std::string> args;
    int exit_code;
    std::string first_line;  // what the first line of the message starts with
    const char* image = nullptr;  // the board whose firmware image the case runs, if any
};

// Why a case that runs `board`'s image cannot run here, if it cannot.
std::string missing_image(const char* board) {
    if (!board) return {};
    const std::string image = TFT32_SOURCE_DIR "/build/" + std::string(board) + "/tft32_" + board + ".elf";
    return std::filesystem::exists(image) ? std::string() : "no firmware image " + image + " (make test builds it)";
}

std::string expand(std::string text, const TempDir& dir) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{dir}", dir.path().string()},
                                     {"{file}", dir.file("plain-file")}})
        for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

std::string first_line_of(const RunResult& r) {
    const std::string& text = r.err.empty() ? r.out : r.err;
    return text.substr(0, text.find('\n'));
}

const CommandLine kCases[] = {
    // Writes that fail: the reason from the system, exit 1.
    {"text to a full disk", {"text", "a", "-o", "/dev/full"}, 1, "tft32 text: cannot write /dev/full: No space left on device"},
    {"gallery to a full disk", {"gallery", "-o", "/dev/full"}, 1, "tft32 gallery: cannot write /dev/full: No space left on device"},
    {"latin-screen to a full disk", {"latin-screen", "-o", "/dev/full"}, 1, "tft32 latin-screen: cannot write /dev/full: No space left on device"},
    {"glyphs to a full disk", {"glyphs", "--table", "font12x16", "--size", "1", "-o", "/dev/full"}, 1, "tft32 glyphs: cannot write /dev/full: No space left on device"},
    {"font-sheet to a full disk", {"font-sheet", "--font", "asc2_1206", "-o", "/dev/full"}, 1,
     "tft32 font-sheet: cannot write /dev/full: No space left on device"},
    {"text into a missing folder", {"text", "a", "-o", "{dir}/missing/a.png"}, 1,
     "tft32 text: cannot write {dir}/missing/a.png: No such file or directory"},
    {"gallery into a file as folder", {"gallery", "-o", "{file}/a.png"}, 1, "tft32 gallery: cannot write {file}/a.png: Not a directory"},
    {"latin-screen into a missing folder", {"latin-screen", "-o", "{dir}/missing/a.png"}, 1,
     "tft32 latin-screen: cannot write {dir}/missing/a.png: No such file or directory"},
    {"glyphs into a missing folder", {"glyphs", "--table", "font12x16", "--size", "1", "-o", "{dir}/missing/a.png"}, 1,
     "tft32 glyphs: cannot write {dir}/missing/a.png: No such file or directory"},
    {"font-sheet into a missing folder", {"font-sheet", "--font", "asc2_1608", "-o", "{dir}/missing/a.png"}, 1,
     "tft32 font-sheet: cannot write {dir}/missing/a.png: No such file or directory"},
    {"demo into a file as folder", {"demo", "--host", "--board", "sam7x", "--out", "{file}/out"}, 1,
     "tft32 demo: cannot create {file}/out/sam7x: Not a directory"},
    {"board demo into a file as folder", {"--board", "lpc17xx", "demo", "--host", "--out", "{file}/out"}, 1,
     "tft32 demo: cannot create {file}/out/lpc17xx: Not a directory"},
    {"emulated demo into a file as folder", {"demo", "--board", "sam7x", "--out", "{file}/out"}, 1,
     "tft32 demo: cannot create {file}/out/sam7x: Not a directory", "sam7x"},
    {"trace to a full disk", {"emu", "--board", "lpc17xx", "--trace", "/dev/full", "--max-instructions", "1000000", "--out", "{dir}"}, 1,
     "tft32 emu: cannot write /dev/full: No space left on device", "lpc17xx"},
    {"trace into a missing folder", {"emu", "--board", "sam7x", "--trace", "{dir}/missing/t.vcd", "--out", "{dir}"}, 1,
     "tft32 emu: cannot write {dir}/missing/t.vcd: No such file or directory", "sam7x"},

    // Off-screen pens, panels the firmware never programs, options that do not apply.
    {"pen far off the screen", {"text", "a", "-o", "{dir}/a.png", "--at", "9999,9999"}, 2,
     "tft32 text: --at: 9999,9999 lies off the screen (X 0-319, Y 0-239)"},
    {"pen one past the right edge", {"text", "a", "-o", "{dir}/a.png", "--at", "320,0"}, 2, "tft32 text: --at: 320,0 lies off the screen"},
    {"pen left of the edge", {"text", "a", "-o", "{dir}/a.png", "--at", "-5,0"}, 2, "tft32 text: --at: -5,0 lies off the screen"},
    {"pen one past the bottom", {"text", "a", "-o", "{dir}/a.png", "--at", "0,240"}, 2, "tft32 text: --at: 0,240 lies off the screen"},
    {"pen on the last pixel", {"text", "--single-byte", "a", "-o", "{dir}/a.png", "--at", "319,239"}, 0, ""},
    {"a text of which nothing fits below the pen", {"text", "a", "-o", "{dir}/a.png", "--at", "319,239"}, 1,
     "tft32 text: text 1: nothing of it fits on the screen below the pen (pen x_font 319, y_font 239, size 1)"},
    {"text on a panel that only answers", {"text", "a", "-o", "{dir}/a.png", "--controller", "1234"}, 2,
     "tft32 text: --controller: controller '1234' (answers 0x1234) is never programmed by the firmware"},
    {"text without a panel", {"text", "a", "-o", "{dir}/a.png", "--controller", "none"}, 2,
     "tft32 text: --controller: controller 'none' (no panel) is never programmed"},
    {"glyphs on 9919", {"glyphs", "-o", "{dir}/a.png", "--controller", "9919"}, 2,
     "tft32 glyphs: --controller: controller '9919' (answers 0x9919) is never programmed"},
    {"a five-digit code", {"latin-screen", "-o", "{dir}/a.png", "--controller", "12345"}, 2,
     "tft32 latin-screen: --controller: unknown controller '12345'"},
    {"emu into a file as folder", {"emu", "--board", "lpc17xx", "--out", "{file}/out"}, 1,
     "tft32 emu: cannot create {file}/out/lpc17xx: Not a directory"},
    {"passes on the SAM7X", {"emu", "--board", "sam7x", "--passes", "3", "--out", "{dir}"}, 2,
     "tft32 emu: --passes: the SAM7X image draws its showcase once"},
    {"no passes", {"emu", "--board", "lpc17xx", "--passes", "0", "--out", "{dir}"}, 2,
     "tft32 emu: --passes: Value 0 not in range 1 to 1000"},
    {"emu without a board", {"emu", "--out", "{dir}"}, 2, "tft32 emu: --board is required: sam7x or lpc17xx (tft32 demo runs both)"},
    {"a trace window without a trace", {"emu", "--board", "lpc17xx", "--trace-scenes", "1-3", "--out", "{dir}"}, 2,
     "tft32 emu: --trace-from, --trace-to and --trace-scenes need --trace FILE"},
    {"a trace window backwards", {"emu", "--board", "lpc17xx", "--trace", "{dir}/t.vcd", "--trace-scenes", "3-1", "--out", "{dir}"}, 2,
     "tft32 emu: trace window: it ends (1) before it begins (3)"},
    {"a trace window of scene 0", {"emu", "--board", "lpc17xx", "--trace", "{dir}/t.vcd", "--trace-from", "0", "--out", "{dir}"}, 2,
     "tft32 emu: trace window: '0' is neither a scene number"},
    {"a window given twice", {"emu", "--board", "lpc17xx", "--trace", "{dir}/t.vcd", "--trace-scenes", "2", "--trace-to", "5", "--out", "{dir}"}, 2,
     "tft32 emu: --trace-scenes is --trace-from and --trace-to at once"},
    {"one image for two benches", {"emu", "bench", "--elf", "{file}"}, 2, "tft32 emu bench: --elf names one image"},

    // One front end, one help.
    {"the help", {"--help"}, 0, "usage: tft32 [--board sam7x|lpc17xx] COMMAND [options]"},
    {"no command", {}, 2, "usage: tft32 [--board sam7x|lpc17xx] COMMAND [options]"},
    {"a command's help", {"text", "--help"}, 0, "draw UTF-8 texts through the Unicode text path (or the single-byte one) to a PNG"},
    {"the version", {"--version"}, 0, "tft32 0.1.0 (git "},
    {"an unknown command", {"frobnicate"}, 2, "tft32: unknown command 'frobnicate' (commands: demo, emu, font, new, text, glyphs, gallery, latin-screen, font-sheet, image)"},
    {"an unknown option before the command", {"--frobnicate"}, 2, "tft32: unknown option '--frobnicate'"},
    {"an unknown option of a board command", {"text", "a", "-o", "{dir}/a.png", "--frobnicate"}, 2, "tft32 text: unknown option '--frobnicate'"},
    {"an unknown option of demo", {"demo", "--frames"}, 2, "tft32 demo: unknown option '--frames'"},
    {"a second text where none fits", {"font-sheet", "--font", "asc2_1206", "-o", "{dir}/a.png", "extra"}, 2,
     "tft32 font-sheet: unexpected argument 'extra'"},
    {"an unknown board", {"--board", "nonsense", "text", "a", "-o", "{dir}/a.png"}, 2, "tft32: unknown board 'nonsense' (sam7x or lpc17xx)"},
    {"a board without a value", {"text", "a", "--board"}, 2, "tft32: --board needs a value: sam7x or lpc17xx"},
    {"two boards for a board command", {"--board", "sam7x", "text", "a", "-o", "{dir}/a.png", "--board", "lpc17xx"}, 2,
     "tft32: tft32 text runs on one board"},
    {"the board after the command", {"text", "a", "-o", "{dir}/a.png", "--board", "lpc17xx"}, 0, ""},
    {"the board as --board=", {"--board=lpc17xx", "text", "a", "-o", "{dir}/a.png"}, 0, ""},
    {"a range in plain numbers", {"text", "a", "-o", "{dir}/a.png", "--size", "16"}, 2, "tft32 text: --size: Value 16 not in range 1 to 15"},

    // Line breaks in text.
    {"a lone LF", {"text", "a\nb", "-o", "{dir}/a.png"}, 0, ""},
    {"a lone CR, single-byte path", {"text", "--single-byte", "a\rb", "-o", "{dir}/a.png"}, 0,
     "tft32 text: warning: text 1: CR without LF (character 2): the firmware breaks the line and swallows the character after it"},
};

void PrintTo(const CommandLine& c, std::ostream* os) { *os << c.what; }

// One test a case, so that ctest runs them side by side.
class CommandLineCase : public ::testing::TestWithParam<CommandLine> {};

TEST_P(CommandLineCase, ExitsAndSaysWhatItShould) {
    const CommandLine& c = GetParam();
    if (const std::string why = missing_image(c.image); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    std::ofstream(dir.file("plain-file")) << "not a folder\n";
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(expand(a, dir));
    const RunResult r = tft32(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.describe();
    EXPECT_THAT(first_line_of(r), StartsWith(expand(c.first_line, dir))) << r.describe();
    // A refused or failed command leaves no picture behind.
    if (c.exit_code != 0) {
        EXPECT_FALSE(std::filesystem::exists(dir.file("a.png")));
    }
}

std::string test_name(const char* what) {
    std::string name;
    for (const char* p = what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return test_name(info.param.what); });

// A write that fails part-way (here at the file-size limit, as a full disk would) removes
// the partial file and names the system's reason: a picture command, and the emulator's
// record of a run (the run cut short before any pause, so that the screen it ended on,
// scene-01.png, is its first file).
struct PartWayFailure {
    const char* command;
    int size_limit;                 // ulimit -f, in blocks
    std::vector<std::string> args;  // {dir}: the folder written into
    std::string file;               // the file whose write fails, in {dir}
    const char* image = nullptr;    // as in CommandLine
};

void PrintTo(const PartWayFailure& c, std::ostream* os) { *os << c.command; }

class WriteThatFailsPartWay : public ::testing::TestWithParam<PartWayFailure> {};

TEST_P(WriteThatFailsPartWay, LeavesNoFileAndNamesTheReason) {
    const PartWayFailure& c = GetParam();
    if (const std::string why = missing_image(c.image); !why.empty()) GTEST_SKIP() << why;
    TempDir dir;
    // SIGXFSZ ignored: the write then fails with EFBIG instead of killing the program.
    std::vector<std::string> args{"-c", "trap '' XFSZ; ulimit -f " + std::to_string(c.size_limit) + "; exec \"$0\" \"$@\"",
                                  kTft32};
    for (const std::string& a : c.args) args.push_back(expand(a, dir));
    const std::string file = expand(c.file, dir);
    const RunResult r = run("/bin/sh", args);
    EXPECT_EQ(r.exit_code, 1) << r.describe();
    EXPECT_EQ(first_line_of(r), "tft32 " + std::string(c.command) + ": cannot write " + file + ": File too large");
    EXPECT_FALSE(std::filesystem::exists(file));
}

const PartWayFailure kPartWayFailures[] = {
    {"gallery", 1, {"gallery", "-o", "{dir}/big.png"}, "{dir}/big.png"},
    {"emu", 0, {"emu", "--board", "lpc17xx", "--max-instructions", "1000000", "--out", "{dir}"}, "{dir}/lpc17xx/scene-01.png",
     "lpc17xx"},
};

INSTANTIATE_TEST_SUITE_P(Commands, WriteThatFailsPartWay, ::testing::ValuesIn(kPartWayFailures),
                         [](const auto& info) { return test_name(info.param.command); });

// cmake --install puts tft32 and its board programs side by side; the installed front end
// runs its board commands from there, with no build tree around it.
TEST(CommandLine, InstalledToolsRunFromTheirFolder) {
    TempDir prefix;
    const RunResult install = run("/usr/bin/cmake", {"--install", TFT32_BINARY_DIR, "--prefix", prefix.path().string()});
    ASSERT_EQ(install.exit_code, 0) << install.describe();
    const std::string installed = (prefix.path() / "bin" / "tft32").string();
    for (const char* program : {"tft32", "tft32-sam7x", "tft32-lpc17xx"})
        EXPECT_TRUE(std::filesystem::exists(prefix.path() / "bin" / program)) << program;
    const RunResult r = run(installed, {"--board", "lpc17xx", "text", "abc", "-o", prefix.file("abc.png")});
    EXPECT_EQ(r.exit_code, 0) << r.describe();
    EXPECT_GT(distinct_colours(load_png(prefix.file("abc.png"))), 1u);
}

// A new line typed by the user is the firmware's CR LF: the same picture, on two lines.
TEST(CommandLine, ALoneLineFeedDrawsAsCrLf) {
    TempDir dir;
    const RunResult lf = tft32({"text", "ab\ncd", "-o", dir.file("lf.png")});
    const RunResult crlf = tft32({"text", "ab\r\ncd", "-o", dir.file("crlf.png")});
    const RunResult one_line = tft32({"text", "abcd", "-o", dir.file("one.png")});
    ASSERT_EQ(lf.exit_code, 0) << lf.describe();
    ASSERT_EQ(crlf.exit_code, 0) << crlf.describe();
    ASSERT_EQ(one_line.exit_code, 0) << one_line.describe();
    EXPECT_TRUE(lf.err.empty()) << lf.err;
    EXPECT_TRUE(load_png(dir.file("lf.png")) == load_png(dir.file("crlf.png")));
    EXPECT_FALSE(load_png(dir.file("lf.png")) == load_png(dir.file("one.png")));
}

}  // namespace
