// The board's real firmware image on the emulator: start-up (with the code it copies to
// SRAM), scenes against the host build, stacks, the bus trace, and fast-forwarded against
// real delays.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "board/host/demo_runner.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"
#include "board/host/host.h"
#include "sim/mcu/mcu.h"
#include "sim/output/scenes.h"
#include "sim/emu/vcd_trace.h"
#include "tests/emu/emulated_checks.h"
#include "tests/tools/sigrok_bus.h"

namespace {

using sim::emu::ElfImage;
using sim::emu::Emulator;
using emu_checks::expect_same_scenes;
using emu_checks::scratch_dir;

constexpr sim::Board kBoard = host_board();

sim::panel::ControllerChoice ili9325() {
    sim::panel::ControllerChoice choice;
    EXPECT_TRUE(sim::panel::ControllerChoice::parse("9325", choice));
    return choice;
}

const ElfImage& image() {
    static const std::optional<ElfImage> loaded = [] {
        std::string error;
        std::optional<ElfImage> i = ElfImage::load(TFT32_EMU_IMAGE, error);
        if (!i) ADD_FAILURE() << error << " (build the images first: make images)";
        return i;
    }();
    if (!loaded) throw std::runtime_error("no firmware image");
    return *loaded;
}

// Limits near what these runs take (a whole demo: under 170 million instructions; the
// colour test with real delays: under 300 million), so that a hang fails soon.
sim::emu::Options test_options() {
    sim::emu::Options options;
    options.instruction_limit = 400'000'000;
    options.wall_clock_limit = std::chrono::seconds(480);
    return options;
}

// A machine, the emulator on it and a scene recorder.
struct EmulatedBoard {
    explicit EmulatedBoard(sim::emu::Options options = test_options()) : machine(kBoard, ili9325()), recorder(machine) {
        std::string error;
        emulator = Emulator::create(machine, image(), options, error);
        if (!emulator) throw std::runtime_error(error);
    }
    sim::Machine machine;
    sim::output::SceneRecorder recorder;
    std::unique_ptr<Emulator> emulator;
};

TEST(EmulatedStartUp, ReachesMainWithTheClocksSet) {
    EmulatedBoard run;
    const sim::emu::Outcome outcome = run.emulator->run_to("main");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(run.machine.mcu().core_clock_hz(), sim::board_core_clock_hz(kBoard));
    if constexpr (kBoard == sim::Board::sam7x) {
        const auto& sam7x = static_cast<const sim::mcu::Sam7x&>(run.machine.mcu());
        EXPECT_TRUE(sam7x.watchdog_disabled());
        EXPECT_EQ(sam7x.flash_wait_states(), 1u);
        EXPECT_EQ(run.emulator->read_symbol_u32("crystal"), 18432000u);
    } else {
        EXPECT_EQ(run.emulator->read_symbol_u32("SystemCoreClock"), 100000000u);
        // The value derived back from the clock registers, by the image's own code.
        const std::optional<std::uint32_t> address = image().address_of("SystemCoreClock");
        ASSERT_TRUE(address);
        ASSERT_TRUE(run.emulator->write_u32(*address, 1));
        ASSERT_TRUE(run.emulator->call("SystemCoreClockUpdate", {}).ok());
        EXPECT_EQ(run.emulator->read_symbol_u32("SystemCoreClock"), 100000000u);
    }
    // Globals hold their load values when main starts.
    EXPECT_EQ(run.emulator->read_symbol_u32("DeviceCode").value_or(1) & 0xFFFFu, 0u);
    EXPECT_EQ(run.machine.panel().counters().index_writes, 0u) << "nothing reaches the bus before main";
}

// The code the SAM7X image runs from SRAM (.ramfunc), if it places any there.
const sim::emu::Section* sram_code() {
    for (const sim::emu::Section& s : image().sections())
        if (s.name == ".ramfunc" && s.size != 0) return &s;
    return nullptr;
}

std::uint32_t word_of(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

TEST(EmulatedStartUp, CopiesTheSramCodeFromFlashBeforeMain) {
    const sim::emu::Section* code = sram_code();
    if constexpr (kBoard != sim::Board::sam7x) {
        EXPECT_EQ(code, nullptr) << "the LPC17xx runs no code from SRAM";
        return;
    }
    ASSERT_NE(code, nullptr) << "the SAM7X image runs its bus code from SRAM";
    EXPECT_NE(code->load_address, code->address) << "stored apart from where it runs";
    EmulatedBoard run;
    EXPECT_NE(run.emulator->read_u32(code->address), word_of(code->bytes, 0)) << "nothing there before the reset handler";
    ASSERT_TRUE(run.emulator->run_to("main").ok());
    for (std::uint32_t offset = 0; offset + 4 <= code->size; offset += 4)
        ASSERT_EQ(run.emulator->read_u32(code->address + offset), word_of(code->bytes, offset)) << "at offset " << offset;
}

#if defined(family_AT91SAM7X)
TEST(EmulatedStartUp, ARunStopsAtTheEntryOfAFunctionInSramAndResumesFromIt) {
    const sim::emu::Section* code = sram_code();
    ASSERT_NE(code, nullptr) << "the SAM7X image runs its bus code from SRAM";
    const auto& symbols = image().symbols();
    // The bus's register write: in SRAM, and reached again and again from the bring-up on
    // (not every function in SRAM is reached by the demo).
    const auto function = std::find_if(symbols.begin(), symbols.end(),
                                       [](const sim::emu::Symbol& s) { return s.function && s.name == "wr_reg"; });
    ASSERT_NE(function, symbols.end());
    ASSERT_TRUE(function->address >= code->address && function->address - code->address < code->size)
        << "wr_reg runs from SRAM";
    EmulatedBoard run;
    const sim::emu::Outcome outcome = run.emulator->run_to(function->name);
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(run.emulator->pc(), function->address) << function->name;
    const std::uint64_t first_stop = run.emulator->instructions();
    ASSERT_TRUE(run.emulator->run_to(function->name).ok());
    EXPECT_EQ(run.emulator->pc(), function->address);
    EXPECT_GT(run.emulator->instructions(), first_stop);
}
#endif

TEST(EmulatedDemo, EveryScreenEqualsTheHostBuildsAndTheStacksHold) {
    sim::Machine host_machine(kBoard, ili9325());
    const std::vector<sim::output::Scene> host_scenes = run_demo(host_machine);

    EmulatedBoard run;
    const sim::emu::Outcome outcome = run.emulator->run_demo();
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    std::vector<sim::output::Scene>& scenes = run.recorder.scenes();
    // The LPC17xx run stops at the start of the next pass, which is no scene of its own.
    expect_same_scenes(host_scenes, scenes, "demo");
    EXPECT_EQ(host_machine.panel().counters().pixel_writes, run.machine.panel().counters().pixel_writes);
    EXPECT_EQ(host_machine.panel().counters().index_writes, run.machine.panel().counters().index_writes);
    emu_checks::expect_panel_faults_as_the_host_builds(host_machine.panel().faults(), run.machine.panel().faults());
    emu_checks::expect_stacks_within_their_margins(*run.emulator);
    emu_checks::expect_no_bus_timing_violations(*run.emulator);
    emu_checks::expect_read_drive_within_the_code(*run.emulator, run.machine.mcu().core_clock_hz());
}

// Counts WR rising edges while CS is low and RST high (where the board has RST) in a VCD
// file of the bus.
struct VcdCount {
    std::uint64_t write_strobes = 0;
    bool timestamps_ascending = true;
    bool parsed = false;
};

VcdCount count_vcd_strobes(const std::string& path) {
    std::ifstream in(path);
    std::map<std::string, std::string> names;  // id -> wire
    std::map<std::string, char> level;         // wire -> '0'/'1'
    VcdCount count;
    std::string line;
    bool definitions = true;
    long long last_time = -1;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (definitions) {
            std::istringstream words(line);
            std::string w;
            words >> w;
            if (w == "$var") {
                std::string type, width, id, name;
                words >> type >> width >> id >> name;
                names[id] = name;
            } else if (w == "$enddefinitions") {
                definitions = false;
            }
            continue;
        }
        if (line[0] == '#') {
            const long long t = std::stoll(line.substr(1));
            if (t < last_time) count.timestamps_ascending = false;
            last_time = t;
            continue;
        }
        if ((line[0] == '0' || line[0] == '1') && line.size() > 1) {
            const auto it = names.find(line.substr(1));
            if (it == names.end()) return count;
            const char before = level.count(it->second) ? level[it->second] : 'x';
            level[it->second] = line[0];
            const bool reset = level.count("RST") && level["RST"] == '0';
            if (it->second == "WR" && before == '0' && line[0] == '1' && level["CS"] == '0' && !reset)
                ++count.write_strobes;
        }
    }
    // 16 data wires, CS, RS, WR, RD, and RST on the boards that have it.
    const bool reset_wire = std::any_of(names.begin(), names.end(), [](const auto& n) { return n.second == "RST"; });
    count.parsed = names.size() == 20u + (reset_wire ? 1u : 0u) && !definitions;
    return count;
}

// The trace writer on its own: what lies outside the window is not written, entering it
// dumps every wire, a data change undone before the next control edge is left out (unless
// asked for), and a write that fails is reported.
std::string trace_of(bool glitches, const std::string& path) {
    sim::emu::VcdTrace trace(1000000000u, {"lpc17xx", "ILI9325", true, glitches});
    std::string error;
    EXPECT_TRUE(trace.open(path, error)) << error;
    sim::panel::BusPins pins;
    pins.mcu_drive_mask = 0xFFFF;
    pins.data = 0x00F0;
    trace.record(pins, 0, 0, 10, false);   // before the window: not written
    trace.record(pins, 0, 0, 20, true);    // the window opens: every wire
    pins.data = 0x0000;
    trace.record(pins, 0, 0, 30, true);    // a lane cleared ...
    pins.data = 0x00F0;
    trace.record(pins, 0, 0, 40, true);    // ... and set again before any control edge
    pins.data = 0x00F1;
    trace.record(pins, 0, 0, 50, true);    // a change that stands at the edge
    pins.wr = false;
    trace.record(pins, 0, 0, 60, true);
    pins.wr = true;
    trace.record(pins, 0, 0, 70, true);
    trace.record(pins, 0, 0, 80, false);   // the window closes
    EXPECT_TRUE(trace.finish(90, error)) << error;
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string end_of_header = "$enddefinitions $end\n";
    return text.str().substr(text.str().find(end_of_header) + end_of_header.size());
}

TEST(VcdTraceFile, WritesTheWindowAndLeavesOutUndoneDataChanges) {
    const std::string path = (scratch_dir("trace") / "window.vcd").string();
    // Ids: '!'-'0' D0-D15, then CS '1', RS '2', WR '3', RD '4', RST '5'.
    const std::string dump = "#20\n$dumpvars\n0!\n0\"\n0#\n0$\n1%\n1&\n1'\n1(\n0)\n0*\n0+\n0,\n0-\n0.\n0/\n00\n"
                             "11\n12\n13\n14\n15\n$end\n";
    EXPECT_EQ(trace_of(false, path), dump + "#50\n1!\n#60\n03\n#70\n13\n#80\n");
    EXPECT_EQ(trace_of(true, path), dump + "#30\n0%\n0&\n0'\n0(\n#40\n1%\n1&\n1'\n1(\n#50\n1!\n#60\n03\n#70\n13\n#80\n");
}

TEST(VcdTraceFile, AFullDiskIsReported) {
    sim::emu::VcdTrace trace(1000000000u, {"sam7x", "ILI9325", false});
    std::string error;
    ASSERT_TRUE(trace.open("/dev/full", error)) << error;
    trace.record(sim::panel::BusPins{}, 0, 0, 1, true);
    EXPECT_FALSE(trace.finish(2, error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

// The trace of the colour test holds every strobe the panel took, and sigrok-cli's parallel
// decoder (the README's command), an independent reader of the file, decodes from it the
// words the panel logged: index writes with RS low, data with RS high, in order.
TEST(EmulatedBusTrace, VcdOfTheColourTestHoldsEveryStrobeThePanelTook) {
    EmulatedBoard run;
    run.machine.panel().set_logging(true);
    const std::string path = (scratch_dir("trace") / "start-up.vcd").string();
    {
        sim::emu::VcdTrace trace(run.machine.clock().hz(),
                                 {sim::board_name(run.machine.board()), "ILI9325", run.machine.board() == sim::Board::lpc17xx});
        std::string error;
        ASSERT_TRUE(trace.open(path, error)) << error;
        const auto tracing = run.machine.on_bus.add([&](const sim::panel::BusPins& pins, std::uint64_t cycle) {
            trace.record(pins, run.machine.panel().drive_mask(), run.machine.panel().drive_value(), cycle, true);
        });
        const sim::emu::Outcome outcome = run.emulator->run_to("showcase_pass");
        ASSERT_TRUE(outcome.ok()) << outcome.message;
        ASSERT_TRUE(trace.finish(run.machine.clock().cycles(), error)) << error;
    }
    const VcdCount count = count_vcd_strobes(path);
    ASSERT_TRUE(count.parsed) << path;
    EXPECT_TRUE(count.timestamps_ascending);
    const sim::panel::Counters& c = run.machine.panel().counters();
    EXPECT_EQ(count.write_strobes, c.index_writes + c.register_writes + c.pixel_writes);
    EXPECT_EQ(count.write_strobes, run.emulator->bus_timing().write_strobes());
    EXPECT_GE(c.pixel_writes, 3u * 76800u) << "three full-screen clears";
    emu_checks::expect_no_bus_timing_violations(*run.emulator);

    if (!std::filesystem::exists(tools_test::kSigrokCli)) GTEST_SKIP() << "no sigrok-cli (scripts/install-deps)";
    const tools_test::SigrokDecode decode = tools_test::decode_bus_with_sigrok(path);
    ASSERT_TRUE(decode.problem.empty()) << decode.problem;
    std::vector<tools_test::DecodedStrobe> taken;  // the strobes with CS low
    for (const tools_test::DecodedStrobe& s : decode.strobes)
        if (!s.cs) taken.push_back(s);
    std::vector<sim::panel::LogEntry> logged;
    for (const sim::panel::LogEntry& e : run.machine.panel().log())
        if (e.kind == sim::panel::LogEntry::Kind::index_write || e.kind == sim::panel::LogEntry::Kind::register_write ||
            e.kind == sim::panel::LogEntry::Kind::pixel_write)
            logged.push_back(e);
    ASSERT_EQ(logged.size(), count.write_strobes);
    // The decoder gives each word at the next WR edge: the last strobe stays open.
    ASSERT_EQ(taken.size() + 1, logged.size());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const bool index = logged[i].kind == sim::panel::LogEntry::Kind::index_write;
        if (taken[i].rs == !index && taken[i].word == logged[i].value) continue;
        if (++differences <= 5)
            ADD_FAILURE() << "strobe " << i << ": sigrok decoded RS " << taken[i].rs << " word 0x" << std::hex
                          << taken[i].word << ", the panel took " << (index ? "an index write" : "data") << " 0x"
                          << logged[i].value << std::dec;
    }
    EXPECT_EQ(differences, 0u);
}

TEST(EmulatedDelays, RealDelayLoopsGiveTheScreensOfTheFastForwardedOnes) {
    // The colour test only: its three pauses (0.3 s on the LPC17xx, 3 s on the SAM7X) run
    // instruction by instruction in a few seconds; the showcase's 2 s pauses would take minutes.
    EmulatedBoard fast;
    ASSERT_TRUE(fast.emulator->run_to("showcase_pass").ok());
    sim::emu::Options real_options = test_options();
    real_options.real_delays = true;
    EmulatedBoard real(real_options);
    const sim::emu::Outcome outcome = real.emulator->run_to("showcase_pass");
    ASSERT_TRUE(outcome.ok()) << outcome.message;
    EXPECT_EQ(fast.recorder.scenes().size(), 3u);
    expect_same_scenes(fast.recorder.scenes(), real.recorder.scenes(), "delays");
    emu_checks::expect_no_bus_timing_violations(*fast.emulator);
    emu_checks::expect_no_bus_timing_violations(*real.emulator);
    const double fast_s = fast.machine.clock().nanoseconds() / 1e9;
    const double real_s = real.machine.clock().nanoseconds() / 1e9;
    std::printf("colour test: %.4f s fast-forwarded, %.4f s with the real loops\n", fast_s, real_s);
    if constexpr (kBoard == sim::Board::lpc17xx) {
        // SysTick times the LPC17xx loop: the real loop lasts what the fast-forward skips,
        // to within the few cycles of the loop's own overhead.
        EXPECT_NEAR(real_s, fast_s, 0.001 * fast_s);
    }
}

}  // namespace
