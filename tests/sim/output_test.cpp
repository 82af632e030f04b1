// What a person looks at: the screen frame, PNG files, the animation, the contact sheet,
// and the scene recorder's statistics.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/output/animation.h"
#include "sim/output/contact_sheet.h"
#include "sim/output/image.h"
#include "sim/board/machine.h"
#include "sim/output/scenes.h"

namespace {

namespace fs = std::filesystem;
using sim::output::Image;

// A folder of its own for each test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "tft32-output-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TEST(ScreenFrame, WidensRgb565ByRepeatingTheHighBits) {
    struct Case {
        std::uint16_t rgb565;
        std::uint32_t rgb888;
    };
    const Case cases[] = {{0x0000, 0x000000}, {0xFFFF, 0xFFFFFF}, {0xF800, 0xFF0000}, {0x07E0, 0x00FF00},
                          {0x001F, 0x0000FF}, {0x8410, 0x848284}, {0x0821, 0x080408}};
    for (const Case& c : cases) EXPECT_EQ(sim::output::rgb565_to_rgb888(c.rgb565), c.rgb888) << std::hex << c.rgb565;
}

TEST(ScreenFrame, ShowsGramCellsTurnedToLandscape) {
    sim::panel::ControllerChoice choice;
    ASSERT_TRUE(sim::panel::ControllerChoice::parse("9325", choice));
    sim::Clock clock(100000000);
    sim::panel::Panel panel(choice, clock);
    panel.set_register(0x07, 0x0133);  // display on: the picture is the glass
    panel.set_gram(239, 0, 0xF800);   // screen (0, 0)
    panel.set_gram(0, 319, 0x001F);   // screen (319, 239)
    panel.set_gram(189, 100, 0x07E0); // screen (100, 50)
    const Image image = sim::output::screen_image(panel);
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    EXPECT_EQ(image.get(0, 0), 0xFF0000u);
    EXPECT_EQ(image.get(319, 239), 0x0000FFu);
    EXPECT_EQ(image.get(100, 50), 0x00FF00u);
    EXPECT_EQ(image.get(1, 0), 0x000000u);
}

TEST(Png, RoundTripsEveryPixel) {
    TempDir dir;
    Image image(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) image.set(x, y, static_cast<std::uint32_t>(x * 0x250000 + y * 0x3300 + x * y));
    std::string error;
    const std::string path = dir.path() + "/a.png";
    ASSERT_TRUE(sim::output::write_png(path, image, error)) << error;
    Image back;
    ASSERT_TRUE(sim::output::read_png(path, back, error)) << error;
    EXPECT_EQ(back, image);
}

TEST(Png, ReportsWhatWentWrong) {
    TempDir dir;
    std::string error;
    EXPECT_FALSE(sim::output::write_png(dir.path() + "/no/such/folder/a.png", Image(2, 2), error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos) << error;
    const std::string junk = dir.path() + "/junk.png";
    std::ofstream(junk) << "not a png";
    Image image;
    EXPECT_FALSE(sim::output::read_png(junk, image, error));
    EXPECT_NE(error.find("junk.png"), std::string::npos) << error;
}

TEST(Png, ScalingRepeatsEachPixel) {
    Image image(2, 1);
    image.set(0, 0, 0x112233);
    image.set(1, 0, 0x445566);
    const Image big = sim::output::scaled(image, 3);
    ASSERT_EQ(big.width, 6);
    ASSERT_EQ(big.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(big.get(x, y), x < 3 ? 0x112233u : 0x445566u);
}

// Reads a GIF back with giflib: the frames' pixels and delays.
struct GifFrames {
    std::vector<Image> images;
    std::vector<int> delays_cs;
};
GifFrames read_gif(const std::string& path) {
    GifFrames out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return out;
    if (DGifSlurp(gif) == GIF_OK) {
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& saved = gif->SavedImages[i];
            const ColorMapObject* map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
            Image image(saved.ImageDesc.Width, saved.ImageDesc.Height);
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const GifColorType c = map->Colors[saved.RasterBits[y * image.width + x]];
                    image.set(x, y, std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue);
                }
            out.images.push_back(image);
            GraphicsControlBlock gcb{};
            DGifSavedExtensionToGCB(gif, i, &gcb);
            out.delays_cs.push_back(gcb.DelayTime);
        }
    }
    DGifCloseFile(gif, &error);
    return out;
}

TEST(Animation, KeepsFewColourFramesExactlyAndTheirTimes) {
    TempDir dir;
    Image first(320, 240, 0x02C4C4), second(320, 240, 0xFFFFFF);
    for (int x = 0; x < 100; ++x) second.set(x, x, 0xF80000);
    std::string error;
    const std::string path = dir.path() + "/run.gif";
    ASSERT_TRUE(sim::output::write_gif(path, {{&first, 500}, {&second, 250}}, error)) << error;
    const GifFrames frames = read_gif(path);
    ASSERT_EQ(frames.images.size(), 2u);
    EXPECT_EQ(frames.images[0], first);
    EXPECT_EQ(frames.images[1], second);
    EXPECT_EQ(frames.delays_cs, (std::vector<int>{50, 25}));
}

TEST(Animation, ReducesManyColourFramesToAFixedPalette) {
    TempDir dir;
    Image ramp(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ramp.set(x, y, static_cast<std::uint32_t>(x << 18 | y << 10 | (x ^ y) << 2));
    std::string error;
    const std::string path = dir.path() + "/ramp.gif";
    ASSERT_TRUE(sim::output::write_gif(path, {{&ramp, 100}}, error)) << error;
    const GifFrames frames = read_gif(path);
    ASSERT_EQ(frames.images.size(), 1u);
    // Each channel lands within one step of its 3-3-2 level.
    int worst = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t a = ramp.get(x, y), b = frames.images[0].get(x, y);
            for (int shift : {16, 8, 0}) worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
        }
    EXPECT_LE(worst, 85);
    EXPECT_FALSE(sim::output::write_gif(dir.path() + "/none.gif", {}, error));
}

TEST(ContactSheet, ShowsEveryBoardsScenesWithTheirStatistics) {
    sim::output::SheetBoard sam7x{"sam7x", "ILI9325", "sam7x/showcase.gif", true, "emulated image", {"stack user: 304 of 1024 bytes used"}, {}};
    sam7x.scenes.push_back({1, "Title <&>", "sam7x/scene-01.png", 2000, 15295, 10198, 81896, 80842, 65813000, 1000, 42});
    sim::output::SheetBoard lpc{"lpc17xx", "no panel", "", false, "host build", {}, {}};
    lpc.scenes.push_back({1, "Start-up: blue", "lpc17xx/scene-01.png", 100, 0, 0, 0, 0, 0, 0, 0});
    const std::string html = sim::output::contact_sheet_html({sam7x, lpc});
    for (const char* expected : {"sam7x/scene-01.png", "lpc17xx/scene-01.png", "Title &lt;&amp;&gt;", "81,896",
                                 "65.813 ms", "emulated image", "stack user: 304 of 1024 bytes used",
                                 "controller not programmed", "sam7x/showcase.gif"})
        EXPECT_NE(html.find(expected), std::string::npos) << expected;
    EXPECT_EQ(html.find("Title <&>"), std::string::npos) << "names are escaped";
}

// The sheet is titled after what ran: the showcase, or the application on each board.
TEST(ContactSheet, IsTitledAfterTheApplicationThatRan) {
    const auto board = [](const char* name, const char* application) {
        sim::output::SheetBoard b{name, "ILI9325", "", true, "emulated image", {}, {}};
        b.application = application;
        return b;
    };
    struct Case {
        std::vector<sim::output::SheetBoard> boards;
        const char* title;
    };
    const Case cases[] = {
        {{board("sam7x", "showcase"), board("lpc17xx", "showcase")}, "tft32 showcase"},
        {{board("sam7x", "hello"), board("lpc17xx", "hello")}, "tft32: hello"},
        {{board("sam7x", "hello"), board("lpc17xx", "menu")}, "tft32: hello, menu"},
        {{board("lpc17xx", "a<b")}, "tft32: a&lt;b"},
    };
    for (const Case& c : cases) {
        const std::string html = sim::output::contact_sheet_html(c.boards);
        EXPECT_NE(html.find(std::string("<h1>") + c.title + "</h1>"), std::string::npos) << c.title;
        EXPECT_NE(html.find(std::string("<title>") + c.title + ": contact sheet</title>"), std::string::npos) << c.title;
        if (std::string(c.title) != "tft32 showcase") {
            EXPECT_EQ(html.find("showcase"), std::string::npos) << c.title;
        }
    }
}

TEST(SceneRecorder, CountsWhatEachSceneSentAndWritesItAll) {
    sim::panel::ControllerChoice choice;
    ASSERT_TRUE(sim::panel::ControllerChoice::parse("9325", choice));
    sim::Machine machine(sim::Board::lpc17xx, choice);
    sim::output::SceneRecorder recorder(machine);
    machine.pause(99);  // shorter than a scene's pause
    machine.pause(100);
    machine.panel().set_register(0x07, 0x0133);  // display on: the picture is the glass
    machine.panel().set_gram(239, 0, 0xF800);
    machine.clock().advance(100000000 / 10 + 5000);  // the 100 ms pause, then 50 us of work
    machine.pause(2000);
    // A runner that sees the delay return: drawing counts from there, however long it took.
    machine.clock().advance(100000000 / 1000 * 3000);  // a delay loop running long: 3 s for 2 s
    machine.pause_ended();
    machine.clock().advance(700);
    machine.pause(100);
    const auto& scenes = recorder.scenes();
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[2].stats.drawing_cycles, 700u);
    EXPECT_EQ(scenes[0].pause_ms, 100u);
    EXPECT_EQ(scenes[1].pause_ms, 2000u);
    EXPECT_EQ(scenes[1].stats.drawing_cycles, 5000u) << "drawing time starts after the previous pause";
    EXPECT_EQ(scenes[1].stats.drawing_ns, 50000u);
    EXPECT_EQ(scenes[1].screen.get(0, 0), 0xFF0000u);

    TempDir dir;
    std::string error;
    sim::output::RunInfo run{"lpc17xx", "ILI9325", true, "host build", {"a note"}};
    run.application = "hello";
    ASSERT_TRUE(sim::output::write_scenes(dir.path() + "/lpc17xx", run, scenes, error)) << error;
    EXPECT_TRUE(fs::exists(dir.path() + "/lpc17xx/scene-01.png"));
    EXPECT_TRUE(fs::exists(dir.path() + "/lpc17xx/scene-03.png"));
    sim::output::SheetBoard board;
    ASSERT_TRUE(sim::output::read_sheet_board(dir.path(), "lpc17xx", board, error)) << error;
    EXPECT_EQ(board.scenes.size(), 3u);
    EXPECT_EQ(board.scenes[1].drawing_cycles, 5000u);
    EXPECT_EQ(board.notes, std::vector<std::string>{"a note"});
    EXPECT_EQ(board.source, "host build");
    EXPECT_EQ(board.application, "hello");
    EXPECT_FALSE(sim::output::read_sheet_board(dir.path(), "sam7x", board, error));
}

}  // namespace
