// Every scene of the demo, pixel for pixel, against the reference images in tests/golden/.
// References change only through `make golden`, after someone has looked at the scenes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "board/host/demo_runner.h"
#include "board/host/host.h"
#include "sim/output/image.h"

namespace {

std::string scene_file(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "scene-%02d.png", number);
    return name;
}

// A picture of the differences: matching pixels dimmed, differing ones in magenta.
sim::output::Image difference(const sim::output::Image& expected, const sim::output::Image& actual) {
    sim::output::Image out(actual.width, actual.height);
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const std::uint32_t a = actual.get(x, y);
            if (a == expected.get(x, y)) {
                const std::uint32_t r = (a >> 16) / 4, g = ((a >> 8) & 0xFF) / 4, b = (a & 0xFF) / 4;
                out.set(x, y, r << 16 | g << 8 | b);
            } else {
                out.set(x, y, 0xFF00FF);
            }
        }
    return out;
}

// The demo's scenes on `controller` against the references, which the ILI9325 drew.
void expect_every_scene_as_the_references(const char* controller) {
    const std::string board = sim::board_name(host_board());
    const std::filesystem::path references = std::filesystem::path(TFT32_SOURCE_DIR) / "tests" / "golden" / board;
    const std::filesystem::path failures =
        std::filesystem::path(TFT32_BINARY_DIR) / "golden-failures" / (board + "-" + controller);

    sim::panel::ControllerChoice choice;
    ASSERT_TRUE(sim::panel::ControllerChoice::parse(controller, choice));
    sim::Machine machine(host_board(), choice);
    const std::vector<sim::output::Scene> scenes = run_demo(machine);
    ASSERT_EQ(scenes.size(), demo_scene_names().size()) << "one scene per pause of the demo";

    for (const sim::output::Scene& scene : scenes) {
        const std::string file = scene_file(scene.number);
        SCOPED_TRACE(board + " " + file + " (" + scene.name + ")");
        sim::output::Image expected;
        std::string error;
        if (!sim::output::read_png((references / file).string(), expected, error)) {
            ADD_FAILURE() << "no reference image: " << error << " — look at the scene (make demo) and run `make golden`";
            continue;
        }
        if (expected == scene.screen) continue;
        int differing = 0;
        for (int y = 0; y < scene.screen.height; ++y)
            for (int x = 0; x < scene.screen.width; ++x) differing += expected.get(x, y) != scene.screen.get(x, y);
        std::filesystem::create_directories(failures);
        const std::string actual_path = (failures / ("actual-" + file)).string();
        const std::string diff_path = (failures / ("diff-" + file)).string();
        sim::output::write_png(actual_path, scene.screen, error);
        sim::output::write_png(diff_path, difference(expected, scene.screen), error);
        ADD_FAILURE() << differing << " pixels differ from " << (references / file).string() << "; actual: " << actual_path
                      << ", differences: " << diff_path;
    }
}

TEST(Golden, EverySceneMatchesItsReference) { expect_every_scene_as_the_references("9325"); }

// The command-set controllers, through their own protocol and their modules' own mapping of
// the glass (memory access control, colour order), show the very same screens.
class GoldenOnAnotherController : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenOnAnotherController, EverySceneMatchesTheIli9325References) {
    expect_every_scene_as_the_references(GetParam());
}

INSTANTIATE_TEST_SUITE_P(CommandSet, GoldenOnAnotherController, ::testing::Values("9341", "7789"));

}  // namespace
