// What every emulated run of a firmware image is held to: its scenes against the host
// build's, its stacks, its bus timing.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board/host/host.h"
#include "sim/emu/emulator.h"
#include "sim/output/scenes.h"

namespace emu_checks {

inline constexpr sim::Board kBoard = host_board();

inline std::filesystem::path scratch_dir(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(TFT32_BINARY_DIR) / "emu-test-output" /
                                      (std::string(sim::board_name(kBoard)) + "-" + name);
    std::filesystem::create_directories(dir);
    return dir;
}

// Same number of scenes, and in each the same pause, bus counters and screen (pixel for
// pixel; a difference leaves both screens as PNG files in the scratch directory).
inline void expect_same_scenes(const std::vector<sim::output::Scene>& expected,
                               const std::vector<sim::output::Scene>& actual, const std::string& where) {
    ASSERT_EQ(expected.size(), actual.size()) << where << ": number of scenes";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const sim::output::Scene& e = expected[i];
        const sim::output::Scene& a = actual[i];
        SCOPED_TRACE(where + ": scene " + std::to_string(e.number) + " " + e.name);
        EXPECT_EQ(e.pause_ms, a.pause_ms);
        EXPECT_EQ(e.stats.index_writes, a.stats.index_writes);
        EXPECT_EQ(e.stats.register_writes, a.stats.register_writes);
        EXPECT_EQ(e.stats.pixel_writes, a.stats.pixel_writes);
        EXPECT_EQ(e.stats.pixels_changed, a.stats.pixels_changed);
        EXPECT_EQ(e.stats.reads, a.stats.reads);
        if (e.screen != a.screen) {
            const std::filesystem::path dir = scratch_dir(where);
            std::string error;
            const std::string expected_png = (dir / ("scene-" + std::to_string(e.number) + "-expected.png")).string();
            const std::string actual_png = (dir / ("scene-" + std::to_string(e.number) + "-actual.png")).string();
            sim::output::write_png(expected_png, e.screen, error);
            sim::output::write_png(actual_png, a.screen, error);
            ADD_FAILURE() << where << ": the screens differ; see " << expected_png << " and " << actual_png;
        }
    }
}

// Every stack found, of its specified size (unless the image asked for its own), and used to
// no more than three quarters of it: the rest is the margin for what the tests do not reach
// (deeper paths, interrupts).
inline void expect_stacks_within_their_margins(const sim::emu::Emulator& emulator, bool specified_sizes = true) {
    const std::vector<sim::emu::StackUse> stacks = emulator.stack_usage();
    const std::map<std::string, std::uint32_t> sizes = kBoard == sim::Board::sam7x
        ? std::map<std::string, std::uint32_t>{{"user", 1024}, {"IRQ", 128}, {"SVC", 8}}
        : std::map<std::string, std::uint32_t>{{"main", 512}};
    ASSERT_EQ(stacks.size(), sizes.size()) << "every stack found by its linker symbols";
    for (const sim::emu::StackUse& s : stacks) {
        SCOPED_TRACE("stack " + s.name);
        if (specified_sizes) {
            EXPECT_EQ(s.size(), sizes.at(s.name));
        }
        EXPECT_LE(s.used * 4, s.size() * 3) << s.used << " of " << s.size() << " bytes used";
        std::printf("stack %s: %u of %u bytes used\n", s.name.c_str(), s.used, s.size());
    }
}

// The room every timing figure must leave over its minimum in an emulated trace: a chip's
// clock, its bus and the model's cycle estimates all differ a little, and a trace that only
// just meets a figure would not meet it there.
inline constexpr double kTimingMargin = 0.10;

// No bus-timing violation of any kind, each one found named with its first PC; and every
// figure measured in the run at least kTimingMargin above its minimum.
inline void expect_no_bus_timing_violations(sim::emu::Emulator& emulator) {
    for (const sim::emu::BusTiming::Violation& v : emulator.bus_timing().violations())
        ADD_FAILURE() << "bus timing: " << sim::emu::BusTiming::name(v.kind) << " " << v.count
                      << " times, first at PC 0x" << std::hex << v.first_pc << std::dec << " (shortest "
                      << v.worst_ps << " ps, limit " << v.limit_ps << " ps)";
    for (const sim::emu::BusTiming::Margin& m : emulator.bus_timing().margins())
        EXPECT_GE(m.fraction(), kTimingMargin)
            << "bus timing: " << sim::emu::BusTiming::name(m.kind) << " at least " << m.shortest_ps << " ps over "
            << m.checks << " intervals, " << m.fraction() * 100 << " % over its minimum of " << m.limit_ps << " ps";
}

// No bus fault (contention, a strobe without CS, data moving under WR) in the run; the
// model's diagnostics (an address or window outside the GRAM, which the edge cases of a
// drawing make on purpose) the same, kind for kind and count for count, as the host run's.
inline void expect_panel_faults_as_the_host_builds(const std::vector<sim::panel::Fault>& host,
                                                   const std::vector<sim::panel::Fault>& emulated) {
    using Kind = sim::panel::Fault::Kind;
    for (const sim::panel::Fault& f : emulated) {
        const bool diagnostic = f.kind == Kind::address_outside_window || f.kind == Kind::window_outside_gram;
        EXPECT_TRUE(diagnostic) << "bus fault: " << f.detail << " (" << f.count << " times)";
    }
    ASSERT_EQ(host.size(), emulated.size()) << "kinds of panel fault";
    for (std::size_t i = 0; i < host.size(); ++i) {
        EXPECT_EQ(host[i].kind, emulated[i].kind);
        EXPECT_EQ(host[i].count, emulated[i].count) << emulated[i].detail;
    }
}

// The MCU drives the data lines into a read strobe (the read sequence sets RD low, then the
// read routine turns the lines to inputs), for no longer than the code between the two
// stores takes: the return from the RD pin routine, the call of the read routine and its
// first direction store: 27 cycles on the SAM7X (flash wait state, peripheral-bus stores),
// 32 on the LPC17xx (two lane direction writes) under the cycle model. The bound adds a
// margin of a few cycles, so a read routine that did more before releasing the lines fails.
inline void expect_read_drive_within_the_code(sim::emu::Emulator& emulator, std::uint32_t core_hz) {
    const std::uint64_t bound_cycles = kBoard == sim::Board::sam7x ? 32 : 36;
    const std::uint64_t bound_ps = bound_cycles * 1'000'000'000'000ull / core_hz;
    const sim::emu::ReadDrive& drive = emulator.bus_timing().read_drive();
    EXPECT_LE(drive.longest_ps, bound_ps) << "the MCU drove " << drive.longest_ps / 1000.0
                                          << " ns into a read strobe (released at PC 0x" << std::hex
                                          << drive.longest_pc << std::dec << ")";
    std::printf("read drive: up to %.1f ns into %llu read strobes (bound %.1f ns)\n", drive.longest_ps / 1000.0,
                static_cast<unsigned long long>(drive.strobes), bound_ps / 1000.0);
}

}  // namespace emu_checks
