// The example applications, built for this board like any application of the library, on
// the emulator: each ends in the library's idle loop, its scenes equal the reviewed
// references in tests/golden/examples/<board>/<example>/, and its bus timing holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "board/host/host.h"
#include "examples/example_list.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"
#include "sim/output/image.h"
#include "sim/output/scenes.h"
#include "tests/emu/emulated_checks.h"

namespace tft32_examples {
void PrintTo(const Example& example, std::ostream* out) { *out << example.name; }
}  // namespace tft32_examples

namespace {

constexpr sim::Board kBoard = host_board();

// The scenes each example draws: one at every pause of 100 ms or more.
const std::map<std::string, std::size_t> kScenes = {{"hello", 1}, {"meter", 8}, {"menu", 2}, {"paragraph", 1}, {"picture", 1}};

using tft32_examples::Example;

class Examples : public ::testing::TestWithParam<Example> {};

TEST_P(Examples, RunToTheIdleLoopAndDrawTheirReferences) {
    const Example& example = GetParam();
    const std::string elf = std::string(TFT32_EXAMPLES_DIR) + "/" + example.name + ".elf";
    std::string error;
    const std::optional<sim::emu::ElfImage> image = sim::emu::ElfImage::load(elf, error);
    ASSERT_TRUE(image) << error << " (make examples builds the examples)";

    sim::panel::ControllerChoice ili9325;
    ASSERT_TRUE(sim::panel::ControllerChoice::parse("9325", ili9325));
    sim::Machine machine(kBoard, ili9325);
    sim::output::SceneRecorder recorder(machine);
    // Each example takes under 50 million instructions: a hang stops soon.
    sim::emu::Options options;
    options.instruction_limit = 100'000'000;
    options.wall_clock_limit = std::chrono::seconds(120);
    std::unique_ptr<sim::emu::Emulator> emulator = sim::emu::Emulator::create(machine, *image, options, error);
    ASSERT_TRUE(emulator) << error;
    const sim::emu::Outcome outcome = emulator->run_demo();
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    const std::optional<std::uint32_t> idle = image->address_of("tft32_idle");
    ASSERT_TRUE(idle) << "an application ends in the library's idle loop";
    EXPECT_NE(outcome.message.find("idle"), std::string::npos) << outcome.message;
    emu_checks::expect_no_bus_timing_violations(*emulator);
    // An example's own stack size is checked with the image (tests/images); here its margin.
    emu_checks::expect_stacks_within_their_margins(*emulator, example.stack_size == 0);
    for (const sim::panel::Fault& f : machine.panel().faults()) ADD_FAILURE() << "panel fault: " << f.detail;

    const std::vector<sim::output::Scene>& scenes = recorder.scenes();
    ASSERT_EQ(kScenes.count(example.name), 1u) << "kScenes has no scene count for " << example.name;
    ASSERT_EQ(scenes.size(), kScenes.at(example.name));
    const std::filesystem::path references =
        std::filesystem::path(TFT32_SOURCE_DIR) / "tests/golden/examples" / sim::board_name(kBoard) / example.name;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "scene-%02zu.png", i + 1);
        sim::output::Image expected;
        ASSERT_TRUE(sim::output::read_png((references / file).string(), expected, error)) << error;
        if (expected != scenes[i].screen) {
            const std::filesystem::path actual = std::filesystem::path(TFT32_BINARY_DIR) / "examples-test-output" /
                                                 sim::board_name(kBoard) / example.name / file;
            std::filesystem::create_directories(actual.parent_path());
            sim::output::write_png(actual.string(), scenes[i].screen, error);
            ADD_FAILURE() << example.name << " " << file << " differs from " << (references / file) << "; drawn: " << actual;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Applications, Examples,
                         ::testing::ValuesIn(tft32_examples::kExamples),
                         [](const ::testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

}  // namespace
