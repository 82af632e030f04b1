// The tft32 front end: usage, the board choice, and handing commands to the board programs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/tools/run_program.h"

namespace {

using namespace tools_test;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Every command, the front end's and the board programs', has one line in the one help.
void expect_every_command_listed(const std::string& out) {
    EXPECT_THAT(out, HasSubstr("usage: tft32 [--board sam7x|lpc17xx] COMMAND"));
    for (const char* command : {"demo", "emu", "font", "new", "text", "glyphs", "gallery", "latin-screen", "font-sheet"}) {
        const std::string line = "\n  " + std::string(command) + " ";
        const std::size_t at = out.find(line);
        ASSERT_NE(at, std::string::npos) << command;
        EXPECT_EQ(out.find(line, at + 1), std::string::npos) << command << " listed twice";
    }
}

TEST(FrontEnd, WithoutACommandPrintsUsageAndExitsTwo) {
    const RunResult r = tft32({});
    EXPECT_EQ(r.exit_code, 2) << r.describe();
    expect_every_command_listed(r.out);
}

TEST(FrontEnd, HelpPrintsUsageAndSucceeds) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const RunResult r = tft32({flag});
        EXPECT_EQ(r.exit_code, 0) << r.describe();
        expect_every_command_listed(r.out);
    }
}

// Each command's own help names it as the user types it.
TEST(FrontEnd, EveryCommandsUsageNamesTft32) {
    for (const char* command : {"demo", "emu", "font", "new", "text", "glyphs", "gallery", "latin-screen", "font-sheet"}) {
        SCOPED_TRACE(command);
        const RunResult r = tft32({command, "--help"});
        EXPECT_EQ(r.exit_code, 0) << r.describe();
        EXPECT_THAT(r.out, HasSubstr("Usage: tft32 " + std::string(command) + " "));
        EXPECT_THAT(r.out, Not(HasSubstr("tft32-")));
        // Defaults are shown one way, CLI11's "=VALUE", never also in the words.
        EXPECT_THAT(r.out, Not(HasSubstr("(default")));
    }
}

// `--board B --help` lists the board program's commands.
TEST(FrontEnd, BoardHelpListsTheBoardCommands) {
    for (const char* board : {"sam7x", "lpc17xx"}) {
        SCOPED_TRACE(board);
        const RunResult r = tft32({"--board", board, "--help"});
        EXPECT_EQ(r.exit_code, 0) << r.describe();
        for (const char* command : {"text", "demo", "gallery", "glyphs", "latin-screen", "font-sheet"})
            EXPECT_THAT(r.out, HasSubstr(command)) << command;
    }
}

TEST(FrontEnd, RefusesAnUnknownBoard) {
    TempDir dir;
    const std::string png = dir.file("unused.png");
    for (const char* board : {"nonsense", "SAM7X", ""}) {
        SCOPED_TRACE(std::string("board '") + board + "'");
        const RunResult r = tft32({"--board", board, "text", "a", "-o", png});
        EXPECT_EQ(r.exit_code, 2) << r.describe();
        EXPECT_THAT(r.err, HasSubstr("unknown board"));
        EXPECT_FALSE(std::filesystem::exists(png));
    }
}

// A command neither the front end nor the board program knows is a usage error.
TEST(FrontEnd, RefusesAnUnknownCommand) {
    const RunResult r = tft32({"no-such-command"});
    EXPECT_EQ(r.exit_code, 2) << r.describe();
    EXPECT_THAT(r.err, Not(IsEmpty()));
}

// The board programs answer the front end's commands the same when run directly.
TEST(FrontEnd, BoardProgramsRunOnTheirOwn) {
    TempDir dir;
    for (const char* board : {"sam7x", "lpc17xx"}) {
        SCOPED_TRACE(board);
        const std::string png = dir.file(std::string(board) + ".png");
        const RunResult direct = run(board_program(board), {"text", "abc", "-o", png});
        EXPECT_EQ(direct.exit_code, 0) << direct.describe();
        const std::string through = dir.file(std::string(board) + "-front.png");
        const RunResult front = tft32({"--board", board, "text", "abc", "-o", through});
        EXPECT_EQ(front.exit_code, 0) << front.describe();
        EXPECT_EQ(load_png(png), load_png(through));

        const RunResult bare = run(board_program(board), {});
        EXPECT_EQ(bare.exit_code, 2) << bare.describe();
    }
}

}  // namespace
