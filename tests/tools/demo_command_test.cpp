// `tft32 demo --host`: the showcase drawn by the boards' host builds, one PNG a scene,
// scenes.json, the animation and the contact sheet. Each run takes seconds under the
// sanitizers, so every test checks all it can of one run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/tools/showcase_output.h"

namespace {

using namespace tools_test;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(DemoCommand, HostRunOfOneBoardWritesScenesAnimationAndContactSheet) {
    // Under the usual umask every file is for all to read (0644, not giflib's 0600).
    const mode_t previous_umask = ::umask(022);
    TempDir dir;
    const RunResult r = tft32({"demo", "--host", "--board", "sam7x", "--out", dir.path().string()});
    ::umask(previous_umask);
    ASSERT_TRUE(r.exited) << r.describe();
    ASSERT_EQ(r.exit_code, 0) << r.describe();
    for (const char* file : {"sam7x/showcase.gif", "sam7x/scene-01.png", "sam7x/scenes.json", "index.html"}) {
        namespace fs = std::filesystem;
        EXPECT_EQ(fs::status(dir.path() / file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)
            << file;
    }
    // Each scene is printed as it is drawn, after a progress line for the board.
    EXPECT_THAT(r.out, ::testing::StartsWith("sam7x: drawing the demo with the host build, ILI9325\n"
                                             "  scene-01  Start-up: red"));
    expect_board_output(dir.path(), "sam7x", true, "host build");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "lpc17xx"));

    // The start-up fills the screen with one colour after another.
    const sim::output::Image first = load_png((dir.path() / "sam7x" / scene_file(1)).string());
    const sim::output::Image second = load_png((dir.path() / "sam7x" / scene_file(2)).string());
    EXPECT_EQ(distinct_colours(first), 1u);
    EXPECT_EQ(distinct_colours(second), 1u);
    EXPECT_NE(first.get(0, 0), second.get(0, 0));
    // The showcase draws shapes on a background.
    EXPECT_GT(distinct_colours(load_png((dir.path() / "sam7x" / scene_file(12)).string())), 1u);

    const std::string html = read_text(dir.path() / "index.html");
    EXPECT_THAT(html, HasSubstr("<html"));
    for (int n = 1; n <= 12; ++n) EXPECT_THAT(html, HasSubstr("src=\"sam7x/" + scene_file(n) + "\""));
    EXPECT_THAT(html, HasSubstr("sam7x/showcase.gif"));
    EXPECT_THAT(html, Not(HasSubstr("lpc17xx")));
    EXPECT_THAT(html, Not(HasSubstr("not programmed")));
    EXPECT_THAT(r.out, HasSubstr("12 scenes"));
    EXPECT_THAT(r.out, HasSubstr("index.html"));
}

// A code without an initialisation sequence, or no panel at all: the firmware still runs
// its demo, and the contact sheet says the controller was never programmed.
struct UnprogrammedRun {
    std::string name;
    std::string controller;
    std::vector<std::string> boards;  // empty: both, the default
};

void PrintTo(const UnprogrammedRun& run, std::ostream* os) { *os << run.name; }

class DemoWithoutController : public ::testing::TestWithParam<UnprogrammedRun> {};

TEST_P(DemoWithoutController, CompletesAndTheSheetSaysNotProgrammed) {
    const UnprogrammedRun& run = GetParam();
    TempDir dir;
    std::vector<std::string> args{"demo", "--host", "--controller", run.controller, "--out", dir.path().string()};
    for (const std::string& board : run.boards) args.insert(args.end(), {"--board", board});
    const RunResult r = tft32(args);
    ASSERT_TRUE(r.exited) << r.describe();
    ASSERT_EQ(r.exit_code, 0) << r.describe();

    const std::vector<std::string> boards = run.boards.empty() ? std::vector<std::string>{"sam7x", "lpc17xx"} : run.boards;
    const std::string html = read_text(dir.path() / "index.html");
    for (const std::string& board : boards) {
        expect_board_output(dir.path(), board, false, "host build");
        EXPECT_THAT(html, HasSubstr("src=\"" + board + "/" + scene_file(scene_count(board)) + "\""));
    }
    // One warning a board.
    EXPECT_EQ(count_of(html, "not programmed"), boards.size()) << html;
    if (boards.size() == 1) {
        EXPECT_THAT(html, Not(HasSubstr(boards[0] == "sam7x" ? "lpc17xx" : "sam7x")));
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, DemoWithoutController,
                         ::testing::Values(UnprogrammedRun{"no_panel_sam7x", "none", {"sam7x"}},
                                           UnprogrammedRun{"code_0000_both_boards", "0000", {}}),
                         [](const auto& info) { return info.param.name; });

struct RefusedDemo {
    std::string what;
    std::vector<std::string> args;  // after `demo --host`; --out is added
    std::string message;
};

TEST(DemoCommand, RefusesBadOptionsWithExitTwoAndWritesNothing) {
    const RefusedDemo cases[] = {
        {"a code of five digits", {"--board", "sam7x", "--controller", "12345"}, "unknown controller '12345'"},
        {"a chip's name", {"--board", "lpc17xx", "--controller", "ILI9325"}, "unknown controller 'ILI9325'"},
        {"an unknown board", {"--board", "nonsense"}, "nonsense"},
        {"an unknown option", {"--frames"}, "--frames"},
    };
    for (const RefusedDemo& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path out = dir.path() / "out";
        std::vector<std::string> args{"demo", "--host"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--out", out.string()});
        const RunResult r = tft32(args);
        EXPECT_EQ(r.exit_code, 2) << r.describe();
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_FALSE(std::filesystem::exists(out / "index.html"));
    }
}

}  // namespace
