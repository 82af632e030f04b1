// The bus-timing check's measured figure of the MCU driving into a read strobe: sequences
// of pin levels at known cycles, as a small program would make them, and what is measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>
#include <initializer_list>
#include <string>

#include "sim/emu/bus_timing.h"

namespace {

using sim::emu::BusTiming;
using sim::panel::BusPins;

// A 100 MHz core: one cycle is 10 ns.
constexpr std::uint32_t kHz = 100'000'000;

struct Step {
    std::uint64_t cycle;
    bool rd;
    std::uint16_t drive;  // the MCU's drive mask from this cycle on
    bool cs = false;
};

struct ReadDriveCase {
    const char* name;
    std::initializer_list<Step> steps;
    std::uint64_t strobes;
    std::uint64_t longest_ns;
};

// CS low and RD high to begin with, every case; then its steps.
const ReadDriveCase kCases[] = {
    {"released before RD falls", {{10, true, 0}, {20, false, 0}, {40, true, 0}}, 0, 0},
    {"released 30 cycles after RD falls", {{10, false, 0xFFFF}, {40, false, 0}, {60, true, 0}}, 1, 300},
    {"one line still driven: released only with the last", {{10, false, 0xFFFF}, {15, false, 0x0001}, {25, false, 0}, {60, true, 0}}, 1, 150},
    {"driven through the whole strobe", {{10, false, 0x00FF}, {50, true, 0x00FF}}, 1, 400},
    {"the longest of two strobes", {{10, false, 0xFFFF}, {15, false, 0}, {50, true, 0xFFFF}, {80, false, 0xFFFF}, {92, false, 0}, {120, true, 0}}, 2, 120},
    {"RD low with CS high is no strobe", {{5, true, 0xFFFF, true}, {10, false, 0xFFFF, true}, {40, true, 0xFFFF, true}}, 0, 0},
};

class ReadDrive : public ::testing::TestWithParam<ReadDriveCase> {};

// The case's pins, with or without the MCU's drive, through a fresh check.
BusTiming replay(const ReadDriveCase& c, bool with_drive) {
    BusTiming timing(kHz);
    BusPins pins;
    pins.cs = false;
    pins.mcu_drive_mask = with_drive ? 0xFFFF : 0;
    timing.on_pins(pins, 0);
    for (const Step& s : c.steps) {
        pins.rd = s.rd;
        pins.cs = s.cs;
        pins.mcu_drive_mask = with_drive ? s.drive : 0;
        timing.set_pc(0x1000 + static_cast<std::uint32_t>(s.cycle));
        timing.on_pins(pins, s.cycle);
    }
    return timing;
}

TEST_P(ReadDrive, IsMeasuredAndNeverCountedAsAViolation) {
    const ReadDriveCase& c = GetParam();
    const BusTiming timing = replay(c, true);
    EXPECT_EQ(timing.read_drive().strobes, c.strobes);
    EXPECT_EQ(timing.read_drive().longest_ps, c.longest_ns * 1000);
    // The same strobes without any drive give the same violations, kind for kind.
    const BusTiming undriven = replay(c, false);
    EXPECT_EQ(undriven.read_drive().strobes, 0u);
    ASSERT_EQ(timing.violations().size(), undriven.violations().size());
    for (std::size_t i = 0; i < timing.violations().size(); ++i)
        EXPECT_EQ(timing.violations()[i].kind, undriven.violations()[i].kind);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadDrive, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST(ReadDrive, TheReleasingInstructionIsNamed) {
    BusTiming timing(kHz);
    BusPins pins;
    pins.cs = false;
    pins.mcu_drive_mask = 0xFFFF;
    timing.on_pins(pins, 0);
    pins.rd = false;
    timing.set_pc(0x2000);
    timing.on_pins(pins, 10);
    pins.mcu_drive_mask = 0;
    timing.set_pc(0x2010);
    timing.on_pins(pins, 70);
    EXPECT_EQ(timing.read_drive().longest_pc, 0x2010u);
    EXPECT_EQ(timing.read_drive().longest_ps, 600'000u);
    EXPECT_TRUE(timing.violations().empty()) << "60 cycles of drive into the strobe are a measured figure only";
}

// A clock whose cycle is no whole number of picoseconds (the SAM7X's 47.9232 MHz): each
// figure is the exact floor of cycles x 10^12 / Hz, whether the pin change comes a few
// cycles after the one before, far after it, or at an earlier cycle than it.
TEST(BusTimingClock, PicosecondsAreExactAtEveryDistanceBetweenChanges) {
    constexpr std::uint32_t kOddHz = 47'923'200;
    const auto exact = [](std::uint64_t cycle) {
        return static_cast<std::uint64_t>(static_cast<unsigned __int128>(cycle) * 1'000'000'000'000ull / kOddHz);
    };
    struct Pulse {
        std::uint64_t before;  // a change before the pulse (RS), then WR low at `falls`, high a cycle later
        std::uint64_t falls;
    };
    const Pulse pulses[] = {
        {0, 1'000},                               // near the start
        {(1ull << 33) - 3, (1ull << 33) + 7},     // products past 2^64
        {5, (1ull << 40) + 12'345},               // far after the change before it
        {(1ull << 41), 977},                      // earlier than the change before it
        {999'999'999'999ull, 1'000'000'000'001ull},
    };
    for (const Pulse& p : pulses) {
        BusTiming timing(kOddHz);
        BusPins pins;
        pins.cs = false;
        timing.on_pins(pins, 0);
        pins.rs = false;
        timing.on_pins(pins, p.before);
        pins.wr = false;
        timing.on_pins(pins, p.falls);
        pins.wr = true;
        timing.on_pins(pins, p.falls + 1);  // one cycle, about 21 ns: a short WR low pulse
        const auto found = timing.violations();
        const auto low = std::find_if(found.begin(), found.end(),
                                      [](const BusTiming::Violation& v) { return v.kind == BusTiming::Kind::write_low; });
        ASSERT_NE(low, found.end()) << "pulse at " << p.falls;
        EXPECT_EQ(low->first_ps, exact(p.falls + 1)) << "pulse at " << p.falls;
        EXPECT_EQ(low->worst_ps, exact(p.falls + 1) - exact(p.falls)) << "pulse at " << p.falls;
    }
}

// The margins: each figure's shortest interval, whether or not it broke the minimum, over
// every strobe of a run; a figure never measured is not listed.
TEST(BusTimingMargins, TheShortestIntervalOfEachFigureOverTheWholeRun) {
    BusTiming timing(kHz);  // 10 ns a cycle
    BusPins pins;
    pins.cs = false;
    timing.on_pins(pins, 0);
    // Three write strobes: WR low 6, 8 and 4 cycles; WR high 7 and 5 between them; the data
    // set 3 cycles before the first rising edge and changed 2 cycles after the last one.
    struct Edge {
        std::uint64_t cycle;
        bool wr;
        std::uint16_t data;
    };
    const Edge edges[] = {{10, false, 0}, {13, false, 0x1234}, {16, true, 0x1234}, {23, false, 0x1234},
                          {31, true, 0x1234}, {36, false, 0x1234}, {40, true, 0x1234}, {42, true, 0x0001}};
    for (const Edge& e : edges) {
        pins.wr = e.wr;
        pins.data = e.data;
        pins.mcu_drive_mask = 0xFFFF;
        timing.on_pins(pins, e.cycle);
    }
    struct Expected {
        BusTiming::Kind kind;
        std::uint64_t shortest_ns;
        std::uint64_t checks;
    };
    const Expected expected[] = {
        {BusTiming::Kind::write_cycle, 130, 2},  // 10 -> 23 -> 36
        {BusTiming::Kind::write_low, 40, 3},
        {BusTiming::Kind::write_high, 50, 2},
        {BusTiming::Kind::data_setup, 30, 3},  // 13 -> 16; later strobes had it longer
        {BusTiming::Kind::data_hold, 20, 1},   // 40 -> 42
    };
    const std::vector<BusTiming::Margin> margins = timing.margins();
    ASSERT_EQ(margins.size(), std::size(expected));
    for (std::size_t i = 0; i < margins.size(); ++i) {
        SCOPED_TRACE(BusTiming::name(expected[i].kind));
        EXPECT_EQ(margins[i].kind, expected[i].kind);
        EXPECT_EQ(margins[i].shortest_ps, expected[i].shortest_ns * 1000);
        EXPECT_EQ(margins[i].checks, expected[i].checks);
    }
    // WR low of 40 ns under its 50 ns: a margin of -20 %, and the violation besides.
    EXPECT_NEAR(margins[1].fraction(), -0.2, 1e-9);
    EXPECT_NEAR(margins[0].fraction(), 0.3, 1e-9);
    ASSERT_EQ(timing.violations().size(), 1u);
    EXPECT_EQ(timing.violations()[0].kind, BusTiming::Kind::write_low);
}

// The figures each controller is held to, on read strobes of a set length: a command-set
// controller's frame memory reads (after RAMRD or RAMRDC, the dummy read included) need RD
// low for 355 ns and their data 340 ns after RD falls, its ID reads 45 ns and 40 ns; every
// read of a register-indexed controller the ILI9325's 150 ns and 100 ns.
struct ReadFigureCase {
    const char* controller;
    std::uint8_t command;       // written with RS low before the reads
    std::uint64_t low_cycles;   // RD low, 10 ns a cycle; the data sampled one cycle before RD rises
    BusTiming::Kind low_kind;   // the RD low figure the reads are held to
    bool violated;              // whether `low_cycles` breaks it
};

const ReadFigureCase kReadFigureCases[] = {
    {"9341", 0x2E, 37, BusTiming::Kind::memory_read_low, false},  // 370 ns
    {"9341", 0x2E, 30, BusTiming::Kind::memory_read_low, true},   // 300 ns: enough for an ID read only
    {"7789", 0x3E, 30, BusTiming::Kind::memory_read_low, true},   // RAMRDC reads frame memory too
    {"7789", 0x04, 6, BusTiming::Kind::read_low, false},          // RDDID: 60 ns
    {"9341", 0xD3, 4, BusTiming::Kind::read_low, true},           // Read ID4: 40 ns
    {"9325", 0x22, 16, BusTiming::Kind::read_low, false},         // a GRAM read: 160 ns
    {"9325", 0x22, 12, BusTiming::Kind::read_low, true},          // 120 ns, enough for an ILI9341 ID read
    {"9919", 0x00, 12, BusTiming::Kind::read_low, true},          // an unprogrammed code: the ILI9325's figures
};

TEST(BusTimingFigures, EachControllerIsHeldToItsOwnReadFigures) {
    for (const ReadFigureCase& c : kReadFigureCases) {
        SCOPED_TRACE(std::string(c.controller) + " after command " + std::to_string(c.command) + ", RD low " +
                     std::to_string(c.low_cycles * 10) + " ns");
        sim::panel::ControllerChoice choice;
        ASSERT_TRUE(sim::panel::ControllerChoice::parse(c.controller, choice));
        BusTiming timing(kHz, sim::emu::BusTimingLimits::for_controller(choice));
        BusPins pins;
        pins.cs = false;
        pins.mcu_drive_mask = 0xFFFF;
        timing.on_pins(pins, 0);
        // The command: RS low, the byte on D7-D0, a WR strobe of 100 ns.
        pins.rs = false;
        pins.data = c.command;
        timing.on_pins(pins, 10);
        pins.wr = false;
        timing.on_pins(pins, 20);
        pins.wr = true;
        timing.on_pins(pins, 30);
        pins.rs = true;
        pins.mcu_drive_mask = 0;
        timing.on_pins(pins, 40);
        // Three reads, 1 us apart.
        for (std::uint64_t start = 100; start < 400; start += 100) {
            pins.rd = false;
            timing.on_pins(pins, start);
            timing.on_data_sample(start + c.low_cycles - 1);
            pins.rd = true;
            timing.on_pins(pins, start + c.low_cycles);
        }
        EXPECT_EQ(timing.read_strobes(), 3u);
        const std::vector<BusTiming::Margin> margins = timing.margins();
        const auto low = std::find_if(margins.begin(), margins.end(), [&](const auto& m) { return m.kind == c.low_kind; });
        ASSERT_NE(low, margins.end()) << "the reads are measured against " << BusTiming::name(c.low_kind);
        EXPECT_EQ(low->checks, 3u);
        EXPECT_EQ(low->shortest_ps, c.low_cycles * 10'000);
        // Only one kind of read figure is measured: the other never applies to these reads.
        const BusTiming::Kind other = c.low_kind == BusTiming::Kind::read_low ? BusTiming::Kind::memory_read_low
                                                                             : BusTiming::Kind::read_low;
        EXPECT_TRUE(std::none_of(margins.begin(), margins.end(), [&](const auto& m) { return m.kind == other; }));
        const std::vector<BusTiming::Violation> found = timing.violations();
        const auto broken = std::find_if(found.begin(), found.end(), [&](const auto& v) { return v.kind == c.low_kind; });
        EXPECT_EQ(broken != found.end(), c.violated);
        if (broken != found.end()) {
            EXPECT_EQ(broken->count, 3u);
            EXPECT_EQ(broken->limit_ps, low->limit_ps);
        }
    }
}

// The command-set controllers' write figures: twc 66 ns, WR low and high 15 ns each, and
// no RS set-up figure (tast 0), where the ILI9325 needs 100, 50 and 50 ns and 10 ns of RS
// set-up.
TEST(BusTimingFigures, CommandSetWritesMayBeFasterThanTheIli9325s) {
    for (const char* controller : {"9325", "9341", "7789"}) {
        SCOPED_TRACE(controller);
        sim::panel::ControllerChoice choice;
        ASSERT_TRUE(sim::panel::ControllerChoice::parse(controller, choice));
        BusTiming timing(kHz, sim::emu::BusTimingLimits::for_controller(choice));
        BusPins pins;
        pins.cs = false;
        pins.mcu_drive_mask = 0xFFFF;
        timing.on_pins(pins, 0);
        // Strobes 70 ns apart, WR low 20 ns and high 50 ns, RS changed with the first fall.
        for (std::uint64_t fall = 10; fall < 80; fall += 7) {
            pins.rs = fall != 10;
            pins.wr = false;
            timing.on_pins(pins, fall);
            pins.data = static_cast<std::uint16_t>(fall);
            timing.on_pins(pins, fall + 1);
            pins.wr = true;
            timing.on_pins(pins, fall + 2);
        }
        const bool ili9325 = std::string(controller) == "9325";
        std::vector<BusTiming::Kind> kinds;
        for (const BusTiming::Violation& v : timing.violations()) kinds.push_back(v.kind);
        const std::vector<BusTiming::Kind> expected =
            ili9325 ? std::vector<BusTiming::Kind>{BusTiming::Kind::write_cycle, BusTiming::Kind::write_low,
                                                   BusTiming::Kind::rs_setup_write}
                    : std::vector<BusTiming::Kind>{};
        EXPECT_EQ(kinds, expected);
    }
}

}  // namespace
