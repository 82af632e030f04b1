// The real showcase image on the emulator with a command-set controller (ILI9341, ST7789V):
// every scene equals the reference image the ILI9325 drew (tests/golden/<board>/), the bus
// counters equal the host build's, the bus timing and the stacks hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "board/host/demo_runner.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"
#include "sim/output/image.h"
#include "sim/output/scenes.h"
#include "tests/emu/emulated_checks.h"

namespace {

using emu_checks::kBoard;

const sim::emu::ElfImage& showcase_image() {
    static const std::optional<sim::emu::ElfImage> loaded = [] {
        std::string error;
        std::optional<sim::emu::ElfImage> i = sim::emu::ElfImage::load(TFT32_EMU_IMAGE, error);
        if (!i) ADD_FAILURE() << error << " (build the images first: make images)";
        return i;
    }();
    if (!loaded) throw std::runtime_error("no firmware image");
    return *loaded;
}

class CommandSetShowcase : public ::testing::TestWithParam<const char*> {};

TEST_P(CommandSetShowcase, EveryEmulatedSceneEqualsTheIli9325Reference) {
    sim::panel::ControllerChoice controller;
    ASSERT_TRUE(sim::panel::ControllerChoice::parse(GetParam(), controller));
    sim::Machine host_machine(kBoard, controller);
    const std::vector<sim::output::Scene> host_scenes = run_demo(host_machine);

    sim::Machine machine(kBoard, controller);
    sim::output::SceneRecorder recorder(machine);
    sim::emu::Options options;
    options.instruction_limit = 400'000'000;
    options.wall_clock_limit = std::chrono::seconds(480);
    std::string error;
    std::unique_ptr<sim::emu::Emulator> emulator = sim::emu::Emulator::create(machine, showcase_image(), options, error);
    ASSERT_TRUE(emulator) << error;
    const sim::emu::Outcome outcome = emulator->run_demo();
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(emulator->read_symbol_u32("DeviceCode").value_or(0) & 0xFFFFu, controller.code);

    const std::filesystem::path references =
        std::filesystem::path(TFT32_SOURCE_DIR) / "tests" / "golden" / sim::board_name(kBoard);
    const std::vector<sim::output::Scene>& scenes = recorder.scenes();
    ASSERT_EQ(scenes.size(), demo_scene_names().size());
    for (const sim::output::Scene& scene : scenes) {
        char file[32];
        std::snprintf(file, sizeof file, "scene-%02d.png", scene.number);
        sim::output::Image expected;
        ASSERT_TRUE(sim::output::read_png((references / file).string(), expected, error)) << error;
        EXPECT_TRUE(expected == scene.screen) << GetParam() << " " << file << " (" << scene.name << ")";
    }
    emu_checks::expect_same_scenes(host_scenes, scenes, std::string("showcase-") + GetParam());
    EXPECT_EQ(host_machine.panel().counters().pixel_writes, machine.panel().counters().pixel_writes);
    EXPECT_EQ(host_machine.panel().counters().index_writes, machine.panel().counters().index_writes);
    emu_checks::expect_panel_faults_as_the_host_builds(host_machine.panel().faults(), machine.panel().faults());
    emu_checks::expect_no_bus_timing_violations(*emulator);
    emu_checks::expect_stacks_within_their_margins(*emulator);
}

INSTANTIATE_TEST_SUITE_P(Controllers, CommandSetShowcase, ::testing::Values("9341", "7789"));

}  // namespace
