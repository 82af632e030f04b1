// What the picture commands do with hostile input: endless or huge texts, folders where a
// text belongs, a standard output that takes nothing, texts that flood the warnings. Each
// run is bounded (memory measured from the test, as the child's peak resident set), names
// the real cause, and exits 0 only when it worked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/tools/run_program.h"

namespace {

using namespace tools_test;
using ::testing::HasSubstr;

// The documented bound of one text (README, tft32 text --help).
constexpr std::size_t kMaxTextBytes = 64 * 1024;
// What reading and refusing an input may add to a run's memory, beyond a run of a one-letter
// text: the bound of the text, one read's chunk, and the allocator's slack. Reading without a
// bound, 100 MB of standard input took about a gigabyte, and /dev/zero all there was.
constexpr long kAllowedGrowthKib = 16 * 1024;

RunResult text_run(const std::vector<std::string>& args, const Redirect& redirect = {}) {
    std::vector<std::string> all{"text"};
    all.insert(all.end(), args.begin(), args.end());
    return run(board_program("sam7x"), all, {}, std::chrono::seconds(120), redirect);
}

std::size_t lines_of(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

class TextInput : public ::testing::Test {
protected:
    TempDir dir;
    std::string png = dir.file("t.png");

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
    }
};

TEST_F(TextInput, InputsPastTheBoundAreRefusedInBoundedMemory) {
    const RunResult small = text_run({"a", "-o", dir.file("small.png")});
    ASSERT_EQ(small.exit_code, 0) << small.describe();
    ASSERT_GT(small.peak_rss_kib, 0);

    write("just-too-long.txt", std::string(kMaxTextBytes + 1, 'a'));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Redirect redirect;
        std::string named;  // how the message calls the input
    };
    const Case cases[] = {
        {"-f /dev/zero, a file without an end", {"-f", "/dev/zero"}, {}, "/dev/zero"},
        {"standard input without an end", {"-"}, {"/dev/zero", {}}, "standard input"},
        {"a file one byte too long", {"-f", dir.file("just-too-long.txt")}, {}, dir.file("just-too-long.txt")},
        {"an argument one byte too long", {"ok", std::string(kMaxTextBytes + 1, 'b')}, {}, "text 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", png});
        const RunResult r = text_run(args, c.redirect);
        EXPECT_TRUE(r.exited) << r.describe();
        EXPECT_EQ(r.exit_code, 2) << r.describe();
        EXPECT_THAT(r.err, HasSubstr(c.named + " is longer than 65536 bytes, the most a text may hold"));
        EXPECT_LE(r.peak_rss_kib, small.peak_rss_kib + kAllowedGrowthKib)
            << "peak " << r.peak_rss_kib << " KiB against " << small.peak_rss_kib << " KiB for one letter";
        EXPECT_FALSE(std::filesystem::exists(png));
    }

    // At the bound itself the text is taken; what does not fit on the screen is a warning.
    write("at-the-bound.txt", std::string(kMaxTextBytes, 'a'));
    const RunResult whole = text_run({"-f", dir.file("at-the-bound.txt"), "-o", png});
    EXPECT_EQ(whole.exit_code, 0) << whole.describe();
    EXPECT_THAT(whole.err, HasSubstr("at-the-bound.txt: only its first"));
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(TextInput, WhatCannotBeReadOrDrawnFailsNamingTheInput) {
    write("cut.txt", "a\xC3(b");
    write("ends-cut.txt", "ab\xD9");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Redirect redirect;
        int exit_code;
        std::string message;
    };
    const Case cases[] = {
        {"-f naming a folder", {"-f", dir.path().string()}, {}, 1, dir.path().string() + " is a folder, not a file"},
        {"standard input from a folder", {"-"}, {dir.path().string(), {}}, 1, "standard input is a folder, not a file"},
        {"a file that is not there", {"-f", dir.file("no-such.txt")}, {}, 2,
         "-f: cannot read " + dir.file("no-such.txt") + ": No such file or directory"},
        {"a sequence cut short in a file", {"-f", dir.file("cut.txt")}, {}, 2,
         dir.file("cut.txt") + ": invalid UTF-8 at byte offset 1 (byte 0xC3): the sequence it starts is cut short"},
        {"a file ending inside a sequence", {"--single-byte", "-f", dir.file("ends-cut.txt")}, {}, 2,
         dir.file("ends-cut.txt") + ": invalid UTF-8 at byte offset 2 (byte 0xD9): the text ends inside"},
        {"invalid UTF-8 from standard input", {"-"}, {dir.file("cut.txt"), {}}, 2,
         "standard input: invalid UTF-8 at byte offset 1"},
        {"a text placed where nothing of it fits", {"--at", "0,239", "--size", "15", "سلام"}, {}, 1,
         "text 1: nothing of it fits on the screen below the pen (pen x_font 0, y_font 239, size 15)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", png});
        const RunResult r = text_run(args, c.redirect);
        EXPECT_TRUE(r.exited) << r.describe();
        EXPECT_EQ(r.exit_code, c.exit_code) << r.describe();
        EXPECT_THAT(r.err, HasSubstr("tft32 text: " + c.message)) << r.describe();
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

TEST_F(TextInput, RepeatedWarningsAreCappedAndCounted) {
    // Every CR but the last is followed by a letter: one warning each.
    constexpr std::size_t kPairs = 30000;
    std::string text;
    for (std::size_t i = 0; i < kPairs; ++i) text += "\rx";
    write("carriage-returns.txt", text);
    const RunResult r = text_run({"--single-byte", "-f", dir.file("carriage-returns.txt"), "-o", png});
    EXPECT_EQ(r.exit_code, 2) << "longer than lcd_buf" << r.describe();
    constexpr std::size_t kShown = 20;
    // The shown warnings, the count of the others, the refusal.
    EXPECT_EQ(lines_of(r.err), kShown + 2) << r.err.substr(0, 2000);
    EXPECT_THAT(r.err, HasSubstr("carriage-returns.txt: CR without LF (character 1)"));
    EXPECT_THAT(r.err, HasSubstr("tft32 text: warning: \u2026 and " + std::to_string(kPairs - kShown) +
                                 " more warnings\n"));
    // Below the cap every warning shows and no count follows.
    const RunResult few = text_run({"--single-byte", "a\rb\rc", "-o", png});
    EXPECT_EQ(few.exit_code, 0) << few.describe();
    EXPECT_EQ(lines_of(few.err), 2u) << few.err;
    EXPECT_THAT(few.err, ::testing::Not(HasSubstr("more warning")));
}

// Standard output that takes nothing fails the run like a file that cannot be written.
TEST(StandardOutput, AFullStandardOutputFailsTheRun) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string program;
        std::vector<std::string> args;
        std::string who;
    };
    const Case cases[] = {
        {"the front end's help", kTft32, {"--help"}, "tft32"},
        {"the front end's version", kTft32, {"--version"}, "tft32"},
        {"a command's help", board_program("sam7x"), {"text", "--help"}, "tft32"},
        {"text --explain", board_program("sam7x"), {"text", "--explain", "سلام", "-o", dir.file("t.png")}, "tft32 text"},
        {"text --explain through the front end", kTft32, {"text", "--explain", "ab", "-o", dir.file("u.png")},
         "tft32 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult full = run(c.program, c.args, {}, std::chrono::seconds(120), {{}, "/dev/full"});
        EXPECT_TRUE(full.exited) << full.describe();
        EXPECT_EQ(full.exit_code, 1) << full.describe();
        EXPECT_THAT(full.err, HasSubstr(c.who + ": cannot write standard output: No space left on device"));
        // Into /dev/null the same run succeeds: it is the output that failed.
        const RunResult null = run(c.program, c.args, {}, std::chrono::seconds(120), {{}, "/dev/null"});
        EXPECT_EQ(null.exit_code, 0) << null.describe();
    }
}

}  // namespace
