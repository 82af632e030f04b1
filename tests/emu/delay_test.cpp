// delay_ms on the real image with its loop run instruction by instruction: a pause lasts what
// it asks for on both boards (the SAM7X's pass counts assume a pass cost the compiled loop
// must have; the LPC17xx counts SysTick wraps).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"
#include "tests/emu/emulated_checks.h"

namespace {

using emu_checks::kBoard;

TEST(EmulatedDelay, DelayMsLastsItsMillisecondsWithTheLoopRun) {
    std::string error;
    const std::optional<sim::emu::ElfImage> image = sim::emu::ElfImage::load(TFT32_EMU_IMAGE, error);
    ASSERT_TRUE(image) << error << " (build the images first: make images)";
    sim::panel::ControllerChoice controller;
    ASSERT_TRUE(sim::panel::ControllerChoice::parse("9325", controller));
    sim::Machine machine(kBoard, controller);
    sim::emu::Options options;
    options.real_delays = true;
    options.wall_clock_limit = std::chrono::seconds(120);
    const std::unique_ptr<sim::emu::Emulator> emulator = sim::emu::Emulator::create(machine, *image, options, error);
    ASSERT_TRUE(emulator) << error;
    ASSERT_TRUE(emulator->run_to("main").ok());
    if constexpr (kBoard == sim::Board::lpc17xx) {
        ASSERT_TRUE(emulator->call("Delay_init", {}).ok());
    }

    // A short and a long pause, each within one percent: the per-millisecond work (the
    // SAM7X's division, the LPC17xx's wrap count) weighs most in the first, the pass cost
    // in the second.
    for (const std::uint32_t ms : {5u, 1000u}) {
        const std::uint64_t before = machine.clock().nanoseconds();
        const sim::emu::Outcome outcome = emulator->call("delay_ms", {ms});
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        const double lasted_ms = double(machine.clock().nanoseconds() - before) / 1e6;
        std::printf("delay_ms(%u) lasts %.3f ms\n", ms, lasted_ms);
        EXPECT_NEAR(lasted_ms, double(ms), 0.01 * ms) << "delay_ms(" << ms << ")";
    }
}

}  // namespace
