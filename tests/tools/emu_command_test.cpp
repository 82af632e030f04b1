// `tft32 emu`: the boards' real firmware images on the emulator. These need the images
// (`make test` builds them first) and a tft32 built with the emulator; each run costs
// tens of seconds under the sanitizers, so there are few of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>
#include <optional>

#include "tests/tools/showcase_output.h"
#include "tests/tools/sigrok_bus.h"

namespace {

using namespace tools_test;
using ::testing::HasSubstr;
using ::testing::Not;

std::string image_of(const std::string& board) {
    return TFT32_SOURCE_DIR "/build/" + board + "/tft32_" + board + ".elf";
}

bool emulator_built_in() {
    static const bool built_in = tft32({"--help"}).out.find("\n  emu ") != std::string::npos;
    return built_in;
}

// Why the emulator tests of `boards` cannot run here, if they cannot.
std::optional<std::string> missing_prerequisite(std::initializer_list<const char*> boards = {}) {
    if (!emulator_built_in()) return "this tft32 is built without the emulator";
    for (const char* board : boards)
        if (!std::filesystem::exists(image_of(board)))
            return "no firmware image " + image_of(board) + " (build the board presets first, as make test does)";
    return std::nullopt;
}

// The real image draws what the host build draws: the same scenes, pixel for pixel.
TEST(EmuCommand, LpcImageDrawsTheHostBuildsScenes) {
    if (const auto why = missing_prerequisite({"lpc17xx"})) GTEST_SKIP() << *why;
    TempDir emulated, host;
    // The two runs are independent; side by side they take as long as the slower one.
    auto host_run = std::async(std::launch::async, [&] {
        return tft32({"demo", "--host", "--board", "lpc17xx", "--out", host.path().string()});
    });
    // A contact sheet of an earlier run in the folder: the emulator's run rewrites it.
    std::ofstream(emulated.path() / "index.html") << "<html>an earlier run</html>\n";
    const std::string trace = (emulated.path() / "colour-test.vcd").string();
    // (The whole colour test, --trace-scenes 1-3, is about 7 MB and opens in about 3 s.)
    const RunResult emu = tft32({"emu", "--board", "lpc17xx", "--elf", image_of("lpc17xx"), "--out",
                                 emulated.path().string(), "--trace", trace, "--trace-scenes", "1"});
    const RunResult demo = host_run.get();
    ASSERT_EQ(emu.exit_code, 0) << emu.describe();
    ASSERT_EQ(demo.exit_code, 0) << demo.describe();

    const nlohmann::json json = expect_board_output(emulated.path(), "lpc17xx", true, "emulated image");
    for (int n = 1; n <= scene_count("lpc17xx"); ++n) {
        SCOPED_TRACE(scene_file(n));
        const sim::output::Image from_image = load_png((emulated.path() / "lpc17xx" / scene_file(n)).string());
        const sim::output::Image from_host = load_png((host.path() / "lpc17xx" / scene_file(n)).string());
        EXPECT_TRUE(from_image == from_host) << "the emulated image drew this scene differently";
    }
    EXPECT_THAT(emu.out, HasSubstr("13 scenes"));
    EXPECT_THAT(emu.out, HasSubstr("no violations"));
    EXPECT_THAT(emu.out, HasSubstr("panel: no faults"));

    const std::string sheet = read_text(emulated.path() / "index.html");
    EXPECT_THAT(sheet, Not(HasSubstr("an earlier run")));
    EXPECT_THAT(sheet, HasSubstr("src=\"lpc17xx/scene-13.png\""));
    EXPECT_THAT(sheet, HasSubstr("emulated image"));
    EXPECT_THAT(sheet, HasSubstr("panel: no faults")) << "the panel's line among the run's notes";
    EXPECT_THAT(sheet, HasSubstr(json.at("time").get<std::string>()));

    // The trace of the colour test's first scene (the controller's start-up and a full-screen
    // fill) is small and opens in sigrok-cli, whose parallel decoders (the README's command)
    // find every write strobe the panel took while CS was low, the last left open (the
    // decoder reports a word at the next edge of WR), and the one of the reset sequence with
    // CS high; the fill's words are the colour the scene shows.
    EXPECT_LT(std::filesystem::file_size(trace), 4u << 20);
    const nlohmann::json& first_scene = json.at("scenes")[0];
    const std::uint64_t strobes = first_scene.at("index_writes").get<std::uint64_t>() +
                                  first_scene.at("register_writes").get<std::uint64_t>() +
                                  first_scene.at("pixel_writes").get<std::uint64_t>();
    const SigrokDecode decode = decode_bus_with_sigrok(trace);
    ASSERT_TRUE(decode.problem.empty()) << decode.problem;
    std::uint64_t selected = 0, unselected = 0, fill_words = 0;
    const sim::output::Image first = load_png((emulated.path() / "lpc17xx" / scene_file(1)).string());
    for (const DecodedStrobe& s : decode.strobes) {
        ++(s.cs ? unselected : selected);
        if (!s.cs && s.rs && sim::output::rgb565_to_rgb888(s.word) == first.get(160, 120)) ++fill_words;
    }
    EXPECT_EQ(selected + 1, strobes);
    EXPECT_EQ(unselected, 1u) << "the strobe of the reset sequence, with CS high";
    EXPECT_GE(fill_words, 76800u - 1) << "the full-screen fill of the first scene";
}

TEST(EmuCommand, AnImageThatDoesNotExistFailsWithAMessage) {
    if (const auto why = missing_prerequisite()) GTEST_SKIP() << *why;
    TempDir dir;
    for (const char* board : {"sam7x", "lpc17xx"}) {
        SCOPED_TRACE(board);
        const RunResult r = tft32({"emu", "--board", board, "--elf", "/nonexistent", "--out", dir.path().string()});
        EXPECT_TRUE(r.exited) << r.describe();
        EXPECT_NE(r.exit_code, 0) << r.describe();
        EXPECT_THAT(r.err, HasSubstr("/nonexistent"));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / board));
    }
}

TEST(EmuCommand, RefusesAnUnknownControllerOrBoard) {
    if (const auto why = missing_prerequisite()) GTEST_SKIP() << *why;
    TempDir dir;
    const std::string out = dir.path().string();
    const std::vector<std::vector<std::string>> cases = {
        {"emu", "--board", "lpc17xx", "--elf", image_of("lpc17xx"), "--controller", "93250", "--out", out},
        {"emu", "--board", "nonsense", "--out", out},
        {"emu", "bench", "--board", "nonsense"},
        {"emu", "bench", "--controller", "x"},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const RunResult r = tft32(args);
        EXPECT_EQ(r.exit_code, 2) << r.describe();
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

// A run's folder holds only that run's scene files: what an earlier run wrote there goes
// (and nothing else does), even when the run stops before its first scene; an image that
// is refused leaves no folder and touches none.
TEST(EmuCommand, ARunClearsTheScenesOfAnEarlierRunAndARefusedImageLeavesNothing) {
    if (const auto why = missing_prerequisite({"sam7x"})) GTEST_SKIP() << *why;
    TempDir dir;
    const std::filesystem::path folder = dir.path() / "sam7x";
    std::filesystem::create_directories(folder);
    const std::vector<std::string> stale = {"scene-01.png", "scene-40.png", "scene-100.png", "scenes.json", "showcase.gif"};
    const std::vector<std::string> kept = {"notes.txt", "scene-40-notes.png", "scene-ab.png", "my-scenes.json"};
    for (const std::string& name : stale) std::ofstream(folder / name) << "an earlier run\n";
    for (const std::string& name : kept) std::ofstream(folder / name) << "the user's own\n";

    const RunResult cut = tft32({"emu", "--board", "sam7x", "--elf", image_of("sam7x"), "--out", dir.path().string(),
                                 "--max-instructions", "1000"});
    EXPECT_EQ(cut.exit_code, 1) << "stopped by the limit" << cut.describe();
    // The run's own end is its one scene: whatever of the stale names it wrote again is its own.
    const nlohmann::json json = nlohmann::json::parse(read_text(folder / "scenes.json"));
    EXPECT_EQ(json.at("scenes").size(), 1u);
    for (const std::string& name : stale) {
        const bool written_again = std::filesystem::exists(folder / name);
        if (written_again) {
            EXPECT_NE(read_text(folder / name), "an earlier run\n") << name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "scene-40.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "scene-100.png"));
    for (const std::string& name : kept) {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    }

    // Refused images: not there, no ELF file, or a folder.
    const std::string not_an_image = (dir.path() / "notes.elf").string();
    std::ofstream(not_an_image) << "not an image\n";
    for (const std::string& elf : {(dir.path() / "missing.elf").string(), not_an_image, dir.path().string()}) {
        SCOPED_TRACE(elf);
        const std::filesystem::path fresh = dir.path() / "fresh";
        const RunResult refused = tft32({"emu", "--board", "sam7x", "--elf", elf, "--out", fresh.string()});
        EXPECT_EQ(refused.exit_code, 1) << refused.describe();
        EXPECT_THAT(refused.err, HasSubstr(elf));
        EXPECT_FALSE(std::filesystem::exists(fresh));
        const RunResult over_old = tft32({"emu", "--board", "sam7x", "--elf", elf, "--out", dir.path().string()});
        EXPECT_EQ(over_old.exit_code, 1) << over_old.describe();
        EXPECT_TRUE(std::filesystem::exists(folder / "scenes.json")) << "the earlier run's files stay";
    }
}

// A whole run whose trace window lies past its end, into a standard output that takes
// nothing: both fail it, each with its own message; the scenes are still written, and no
// empty trace is left to be mistaken for an idle bus.
TEST(EmuCommand, AnEmptyTraceWindowAndAFullStandardOutputFailTheRun) {
    if (const auto why = missing_prerequisite({"sam7x"})) GTEST_SKIP() << *why;
    TempDir dir;
    const std::string trace = (dir.path() / "t.vcd").string();
    const RunResult r = run(kTft32,
                            {"emu", "--board", "sam7x", "--elf", image_of("sam7x"), "--out", dir.path().string(),
                             "--speed", "0", "--trace", trace, "--trace-scenes", "99"},
                            {}, std::chrono::seconds(600), {{}, "/dev/full"});
    EXPECT_TRUE(r.exited) << r.describe();
    EXPECT_EQ(r.exit_code, 1) << r.describe();
    EXPECT_THAT(r.err, HasSubstr("tft32 emu: " + trace + ": the run never entered the trace window"));
    EXPECT_THAT(r.err, HasSubstr("--trace-scenes 99 lies outside this run of " + std::to_string(scene_count("sam7x")) +
                                 " scenes"));
    EXPECT_THAT(r.err, HasSubstr("tft32 emu: cannot write standard output: No space left on device"));
    EXPECT_FALSE(std::filesystem::exists(trace));
    const nlohmann::json json = nlohmann::json::parse(read_text(dir.path() / "sam7x" / "scenes.json"));
    EXPECT_EQ(json.at("scenes").size(), static_cast<std::size_t>(scene_count("sam7x")));
}

// The drawing operations, measured or reported absent, in the bench's order.
const std::vector<std::string> kBenchOperations = {
    "LCD_Clear",           "LCD_Fill",            "bitmap burst",      "image burst",
    "bar graph",           "single pixel",        "line",              "filled circle",
    "rounded rectangle",   "filled ellipse",      "Latin glyph, size 1", "Latin glyph, size 3",
    "bitmap font glyph",   "bitmap font glyph on its cell", "Persian line", "highlighted glyph",
};

// Every operation on both boards, in the table and in bench.json alike; none faster than
// its write strobes allow (the whole-cycle floor of a strobe each: one write cycle, or WR
// low and WR high each in whole cycles), none faster than one cycle an instruction; a delay
// never shorter than asked, and the SysTick-timed one as long; the paragraph, the
// showcase's drawing time, every timing margin and the targets table there too.
TEST(EmuCommand, BenchMeasuresEveryOperationOnBothBoardsAtOrAboveTheFloor) {
    if (const auto why = missing_prerequisite({"sam7x", "lpc17xx"})) GTEST_SKIP() << *why;
    TempDir dir;
    const std::string json_path = (dir.path() / "bench.json").string();
    // Without --elf the images are found where the presets build them, from the source tree.
    const RunResult r = tft32({"emu", "bench", "--json", json_path}, TFT32_SOURCE_DIR);
    ASSERT_EQ(r.exit_code, 0) << r.describe();
    std::ifstream json_file(json_path);
    ASSERT_TRUE(json_file) << "no " << json_path;
    const nlohmann::json json = nlohmann::json::parse(json_file);
    ASSERT_EQ(json.at("boards").size(), 2u);
    std::vector<std::string> boards;
    for (const nlohmann::json& board : json.at("boards")) {
        const std::string name = board.at("board");
        boards.push_back(name);
        SCOPED_TRACE(name);
        EXPECT_TRUE(board.at("ok").get<bool>());
        const double write_cycle = board.at("write_cycle_cycles");
        EXPECT_NEAR(write_cycle, board.at("core_clock_hz").get<double>() * 100e-9, 0.01);
        const double strobe_floor = board.at("strobe_floor_cycles");
        EXPECT_EQ(strobe_floor, name == "sam7x" ? 6.0 : 10.0);
        EXPECT_GE(strobe_floor, write_cycle);
        EXPECT_THAT(r.out, HasSubstr(name + " at "));
        const double delay = board.at("delay_ms_1000_ms");
        EXPECT_GE(delay, 1000.0);
        if (name == "lpc17xx") {
            EXPECT_NEAR(delay, 1000.0, 1.0);
        }

        std::vector<std::string> operations;
        for (const nlohmann::json& f : board.at("figures")) {
            const std::string what = f.at("what");
            operations.push_back(what);
            SCOPED_TRACE(what);
            if (!f.at("present").get<bool>()) {
                EXPECT_THAT(r.out, HasSubstr(what + " ")) << "every operation has its line";
                continue;
            }
            const double pixels = f.at("pixels"), strobes = f.at("write_strobes");
            const double cycles = f.at("cycles"), instructions = f.at("instructions");
            const double per_pixel = f.at("cycles_per_pixel"), floor = f.at("floor_cycles_per_pixel");
            ASSERT_GT(pixels, 0);
            EXPECT_GE(strobes, pixels);
            EXPECT_NEAR(floor, strobe_floor * strobes / pixels, 0.01);
            EXPECT_GE(floor, strobe_floor * 0.999);
            EXPECT_NEAR(per_pixel, cycles / pixels, 0.01);
            EXPECT_GE(per_pixel, floor);
            EXPECT_NEAR(f.at("ratio").get<double>(), per_pixel / floor, 0.01);
            EXPECT_GE(cycles, instructions);
            EXPECT_NEAR(f.at("instructions_per_pixel").get<double>(), instructions / pixels, 0.01);
            // The table line carries the same figures.
            char figures[96];
            std::snprintf(figures, sizeof figures, "%7.0f %13.1f %12.2f", pixels, per_pixel, floor);
            EXPECT_THAT(r.out, HasSubstr(figures));
        }
        EXPECT_EQ(operations, kBenchOperations);

        const nlohmann::json& paragraph = board.at("paragraph");
        ASSERT_TRUE(paragraph.at("present").get<bool>());
        EXPECT_GT(paragraph.at("inked_glyphs").get<double>(), 0);
        EXPECT_LE(paragraph.at("inked_glyphs").get<double>(), paragraph.at("glyphs").get<double>());
        EXPECT_LT(paragraph.at("glyph_cycles").get<double>(), paragraph.at("cycles").get<double>());
        EXPECT_NEAR(paragraph.at("cycles_per_inked_glyph").get<double>(),
                    paragraph.at("cycles").get<double>() / paragraph.at("inked_glyphs").get<double>(), 0.01);
        EXPECT_GT(board.at("showcase_drawing_ms").get<double>(), 0.0);
        ASSERT_FALSE(board.at("margins").empty());
        for (const nlohmann::json& m : board.at("margins")) {
            SCOPED_TRACE(m.at("figure").get<std::string>());
            EXPECT_GE(m.at("margin").get<double>(), 0.10) << "every timing figure 10 % over its minimum";
        }
        ASSERT_EQ(board.at("targets").size(), 11u);
        for (const nlohmann::json& t : board.at("targets")) {
            SCOPED_TRACE(t.at("figure").get<std::string>());
            EXPECT_TRUE(t.at("measured").get<bool>());
            const double value = t.at("value"), bound = t.at("bound");
            EXPECT_EQ(t.at("met").get<bool>(), t.at("at_least").get<bool>() ? value >= bound : value <= bound);
        }
    }
    EXPECT_THAT(r.out, HasSubstr("targets"));
    EXPECT_THAT(r.out, HasSubstr("LCD_Clear / floor"));
    EXPECT_EQ(boards, (std::vector<std::string>{"sam7x", "lpc17xx"}));
}

}  // namespace
