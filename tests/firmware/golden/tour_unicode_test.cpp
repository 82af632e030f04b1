// The tour's Unicode groups on the host build, pixel for pixel, against the reference images in
// tests/golden/tour-unicode/<board>/ (the emulated images are held to the host build by
// tests/emu/tour_test.cpp). TFT32_WRITE_TOUR_GOLDEN=1 rewrites the references from the
// ILI9325's run instead, only after looking at the scenes: for each board,
//   TFT32_WRITE_TOUR_GOLDEN=1 build/host/tests/firmware_tests_<board> --gtest_filter='*TourUnicodeGolden*'
// and scripts/golden-pairs shows the old beside the new.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/host/host.h"
#include "board/host/tour_runner.h"
#include "sim/output/image.h"
#include "tests/support/image_difference.h"
#include "tour/tour.h"

namespace {

std::filesystem::path references() {
    return std::filesystem::path(TFT32_SOURCE_DIR) / "tests" / "golden" / "tour-unicode" /
           sim::board_name(host_board());
}

std::string scene_file(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "scene-%02d.png", number);
    return name;
}

bool writing_references() {
    const char* value = std::getenv("TFT32_WRITE_TOUR_GOLDEN");
    return value != nullptr && std::string(value) == "1";
}

std::vector<sim::output::Scene> run_on(const char* controller) {
    sim::panel::ControllerChoice choice;
    if (!sim::panel::ControllerChoice::parse(controller, choice)) return {};
    sim::Machine machine(host_board(), choice);
    return run_tour_unicode(machine);
}

// The ILI9325 drew the references; the command-set controllers, through their own protocol
// and their modules' mapping of the glass, show the very same screens.
class TourUnicodeGolden : public ::testing::TestWithParam<const char*> {};

TEST_P(TourUnicodeGolden, EverySceneMatchesItsReference) {
    const std::vector<sim::output::Scene> scenes = run_on(GetParam());
    ASSERT_EQ(scenes.size(), tour::kUnicodeSceneCount) << "one scene a group";
    std::string error;
    if (writing_references()) {
        if (std::string(GetParam()) != "9325") GTEST_SKIP() << "the references are the ILI9325's";
        std::filesystem::create_directories(references());
        for (const sim::output::Scene& scene : scenes)
            ASSERT_TRUE(sim::output::write_png((references() / scene_file(scene.number)).string(), scene.screen, error))
                << error;
        GTEST_SKIP() << "references written to " << references();
    }
    const std::filesystem::path failures = std::filesystem::path(TFT32_BINARY_DIR) / "golden-failures" /
                                           (std::string("tour-unicode-") + sim::board_name(host_board()) + "-" + GetParam());
    for (const sim::output::Scene& scene : scenes) {
        const std::string file = scene_file(scene.number);
        SCOPED_TRACE(file + " (" + scene.name + ")");
        sim::output::Image expected;
        ASSERT_TRUE(sim::output::read_png((references() / file).string(), expected, error)) << error;
        if (expected == scene.screen) continue;
        std::filesystem::create_directories(failures);
        const std::string actual = (failures / ("actual-" + file)).string();
        const std::string diff = (failures / ("diff-" + file)).string();
        sim::output::write_png(actual, scene.screen, error);
        sim::output::write_png(diff, testing_support::difference(expected, scene.screen), error);
        ADD_FAILURE() << testing_support::differing_pixels(expected, scene.screen) << " pixels differ from "
                      << (references() / file).string() << "; actual: " << actual << ", differences: " << diff;
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, TourUnicodeGolden, ::testing::Values("9325", "9341", "7789"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("controller_") + info.param;
                         });

}  // namespace
