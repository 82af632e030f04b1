// The tour's two images (every public drawing and text operation; the Unicode text path's
// groups) on the emulator, on each controller the firmware drives: every scene and every bus
// counter equal the host build's run of the same part, the bus timing holds, the stacks keep
// their margin.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/host/tour_runner.h"
#include "tests/emu/emulated_checks.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"
#include "tour/tour.h"

namespace {

using emu_checks::kBoard;

struct TourPart {
    const char* image_path;
    std::vector<sim::output::Scene> (*run_on_host)(sim::Machine&);
    unsigned scenes;
    bool reads;  // it reads the GRAM back
};
const TourPart kParts[] = {
    {TFT32_TOUR_IMAGE, run_tour, tour::kSceneCount, true},
    {TFT32_TOUR_UNICODE_IMAGE, run_tour_unicode, tour::kUnicodeSceneCount, false},
};

sim::emu::ElfImage load_image(const char* path) {
    std::string error;
    std::optional<sim::emu::ElfImage> i = sim::emu::ElfImage::load(path, error);
    if (!i) throw std::runtime_error(error + " (build the images first: make images)");
    return std::move(*i);
}

class Tour : public ::testing::TestWithParam<const char*> {};

TEST_P(Tour, EveryScreenAndBusCounterEqualsTheHostBuilds) {
    sim::panel::ControllerChoice controller;
    ASSERT_TRUE(sim::panel::ControllerChoice::parse(GetParam(), controller));
    for (const TourPart& part : kParts) {
        SCOPED_TRACE(part.image_path);
        sim::Machine host_machine(kBoard, controller);
        const std::vector<sim::output::Scene> host_scenes = part.run_on_host(host_machine);
        ASSERT_EQ(host_scenes.size(), part.scenes) << "one scene a group";
        for (const sim::output::Scene& s : host_scenes) EXPECT_GT(s.stats.pixel_writes, 0u) << "every group draws: " << s.name;

        sim::Machine machine(kBoard, controller);
        sim::output::SceneRecorder recorder(machine);
        sim::emu::Options options;
        // The whole tour takes about 140 million instructions; a hang fails soon. The sanitized
        // emulator runs it in about three minutes when the machine is busy, hence the clock's margin.
        options.instruction_limit = 400'000'000;
        options.wall_clock_limit = std::chrono::seconds(600);
        std::string error;
        const sim::emu::ElfImage image = load_image(part.image_path);
        std::unique_ptr<sim::emu::Emulator> emulator = sim::emu::Emulator::create(machine, image, options, error);
        ASSERT_TRUE(emulator) << error;
        const sim::emu::Outcome outcome = emulator->run_demo();
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        EXPECT_NE(outcome.message.find("idle"), std::string::npos) << "the tour ends in the idle loop: " << outcome.message;

        emu_checks::expect_same_scenes(host_scenes, recorder.scenes(),
                                       std::string(part.reads ? "tour-" : "tour-unicode-") + GetParam());
        const sim::panel::Counters& h = host_machine.panel().counters();
        const sim::panel::Counters& e = machine.panel().counters();
        EXPECT_EQ(h.index_writes, e.index_writes);
        EXPECT_EQ(h.register_writes, e.register_writes);
        EXPECT_EQ(h.pixel_writes, e.pixel_writes);
        EXPECT_EQ(h.reads, e.reads);
        if (part.reads) {
            EXPECT_GT(e.reads, 0u) << "the read-back group reads the GRAM";
            EXPECT_GT(emulator->bus_timing().read_drive().strobes, 0u) << "the read sequence drives into its strobe";
        }
        emu_checks::expect_panel_faults_as_the_host_builds(host_machine.panel().faults(), machine.panel().faults());
        emu_checks::expect_no_bus_timing_violations(*emulator);
        emu_checks::expect_read_drive_within_the_code(*emulator, machine.mcu().core_clock_hz());
        // Their own stack sizes are the image checks' (the LPC17xx tour images link 1 KB).
        emu_checks::expect_stacks_within_their_margins(*emulator, kBoard == sim::Board::sam7x);
        std::printf("%s on %s: %llu instructions, %zu scenes, %llu index, %llu register, %llu pixel writes, %llu reads\n",
                    part.image_path, GetParam(), static_cast<unsigned long long>(emulator->instructions()),
                    recorder.scenes().size(), static_cast<unsigned long long>(e.index_writes),
                    static_cast<unsigned long long>(e.register_writes), static_cast<unsigned long long>(e.pixel_writes),
                    static_cast<unsigned long long>(e.reads));
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, Tour, ::testing::Values("9325", "9320", "8989", "8999", "9341", "7789"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string("controller_") + info.param; });

}  // namespace
