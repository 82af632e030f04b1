// Every scene of the demo, pixel for pixel, against the reference images in tests/golden/.
// References change only through `make golden`, after someone has looked at the scenes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "board/host/demo_runner.h"
#include "board/host/host.h"
#include "sim/output/image.h"
#include "tests/support/image_difference.h"

namespace {

std::string scene_file(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "scene-%02d.png", number);
    return name;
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
        const int differing = testing_support::differing_pixels(expected, scene.screen);
        std::filesystem::create_directories(failures);
        const std::string actual_path = (failures / ("actual-" + file)).string();
        const std::string diff_path = (failures / ("diff-" + file)).string();
        sim::output::write_png(actual_path, scene.screen, error);
        sim::output::write_png(diff_path, testing_support::difference(expected, scene.screen), error);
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
