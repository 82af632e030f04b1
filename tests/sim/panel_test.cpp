// The panel model driven pin by pin: 8080 decoding, controller registers, address counter,
// GRAM, log, counters and bus faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/panel/panel.h"
#include "tests/sim/panel_bus.h"

namespace {

using sim::panel::BusPins;
using sim::panel::ControllerChoice;
using sim::panel::ControllerKind;
using sim::panel::Fault;
using sim::panel::LogEntry;
using sim::panel::Panel;
using panel_bus::Bus;

ControllerChoice choice(const char* name) {
    ControllerChoice c;
    EXPECT_TRUE(ControllerChoice::parse(name, c)) << name;
    return c;
}

// Register map of a controller family, so one test runs on both.
struct Family {
    const char* controller;
    std::uint8_t entry_mode, gram_x, gram_y;
    bool ssd_window;
};
constexpr Family kIli{"9325", 0x03, 0x20, 0x21, false};
constexpr Family kSsd{"8989", 0x11, 0x4E, 0x4F, true};

void set_window(Bus& bus, const Family& f, int x0, int x1, int y0, int y1) {
    if (f.ssd_window) {
        bus.write_reg(0x44, static_cast<std::uint16_t>(x1 << 8 | x0));
        bus.write_reg(0x45, static_cast<std::uint16_t>(y0));
        bus.write_reg(0x46, static_cast<std::uint16_t>(y1));
    } else {
        bus.write_reg(0x50, static_cast<std::uint16_t>(x0));
        bus.write_reg(0x51, static_cast<std::uint16_t>(x1));
        bus.write_reg(0x52, static_cast<std::uint16_t>(y0));
        bus.write_reg(0x53, static_cast<std::uint16_t>(y1));
    }
}

void set_cursor(Bus& bus, const Family& f, int x, int y) {
    bus.write_reg(f.gram_x, static_cast<std::uint16_t>(x));
    bus.write_reg(f.gram_y, static_cast<std::uint16_t>(y));
}

// ---- names ----

TEST(ControllerChoiceTest, ParsesCodesAndNamesThem) {
    struct Case {
        const char* text;
        ControllerKind kind;
        std::uint16_t code;
        const char* name;
    };
    const Case cases[] = {
        {"9325", ControllerKind::ili932x, 0x9325, "ILI9325"},
        {"0x9325", ControllerKind::ili932x, 0x9325, "ILI9325"},
        {"9328", ControllerKind::ili932x, 0x9328, "ILI9328"},
        {"9320", ControllerKind::ili932x, 0x9320, "ILI9320"},
        {"9300", ControllerKind::ili932x, 0x9300, "ILI9300"},
        {"8989", ControllerKind::ssd128x, 0x8989, "SSD1289 (0x8989)"},
        {"0X8999", ControllerKind::ssd128x, 0x8999, "SSD2119 (0x8999)"},
        {"9919", ControllerKind::answer_only, 0x9919, "answers 0x9919"},
        {"0000", ControllerKind::answer_only, 0x0000, "answers 0x0000"},
        {"ffff", ControllerKind::answer_only, 0xFFFF, "answers 0xFFFF"},
        {"none", ControllerKind::none, 0xFFFF, "no panel"},
    };
    for (const Case& c : cases) {
        ControllerChoice parsed;
        ASSERT_TRUE(ControllerChoice::parse(c.text, parsed)) << c.text;
        EXPECT_EQ(parsed.kind, c.kind) << c.text;
        EXPECT_EQ(parsed.code, c.code) << c.text;
        EXPECT_EQ(parsed.name(), c.name) << c.text;
    }
}

TEST(ControllerChoiceTest, RefusesWhatIsNoCode) {
    for (const char* text : {"", "93255", "932", "0x", "ili9325", "9g25", "NONE", "0x12345"}) {
        ControllerChoice parsed;
        EXPECT_FALSE(ControllerChoice::parse(text, parsed)) << text;
    }
}

// ---- decoding ----

TEST(PanelDecodeTest, IndexThenDataWritesTheIndexedRegister) {
    Bus bus(choice("9325"));
    bus.panel.set_logging(true);
    bus.write_reg(0x60, 0xA700);
    EXPECT_EQ(bus.panel.register_value(0x60), 0xA700);
    ASSERT_EQ(bus.panel.log().size(), 2u);
    EXPECT_EQ(bus.panel.log()[0].kind, LogEntry::Kind::index_write);
    EXPECT_EQ(bus.panel.log()[0].value, 0x60);
    EXPECT_EQ(bus.panel.log()[1].kind, LogEntry::Kind::register_write);
    EXPECT_EQ(bus.panel.log()[1].reg, 0x60);
    EXPECT_EQ(bus.panel.log()[1].value, 0xA700);
    EXPECT_EQ(bus.panel.counters().index_writes, 1u);
    EXPECT_EQ(bus.panel.counters().register_writes, 1u);
    EXPECT_TRUE(bus.panel.faults().empty());
}

TEST(PanelDecodeTest, IndexUsesTheLowByteAndLogsAllSixteenBits) {
    Bus bus(choice("9325"));
    bus.panel.set_logging(true);
    bus.set(&BusPins::cs, false);
    bus.index(0);
    bus.strobe(false, 0x0160);  // index 0x60 with stray high bits
    bus.data(0x1234);
    bus.set(&BusPins::cs, true);
    EXPECT_EQ(bus.panel.register_value(0x60), 0x1234);
    EXPECT_EQ(bus.panel.log()[1].value, 0x0160);
    EXPECT_EQ(bus.panel.log()[1].reg, 0x60);
}

TEST(PanelDecodeTest, DataIsTakenAtTheRisingEdgeOfWrOnly) {
    Bus bus(choice("9325"));
    bus.set(&BusPins::cs, false);
    bus.index(0x60);
    bus.set(&BusPins::rs, true);
    bus.drive(0x1111);
    bus.set(&BusPins::wr, false);
    EXPECT_EQ(bus.panel.register_value(0x60), 0);  // nothing at the falling edge
    bus.set(&BusPins::wr, true);
    EXPECT_EQ(bus.panel.register_value(0x60), 0x1111);
    bus.drive(0x2222);  // data moving with WR high is not a write
    EXPECT_EQ(bus.panel.register_value(0x60), 0x1111);
    EXPECT_EQ(bus.panel.counters().register_writes, 1u);
}

TEST(PanelDecodeTest, RegisterReadDrivesTheLinesOnlyWhileRdIsLow) {
    for (const char* code : {"9325", "9328", "9320", "9300", "8989", "8999", "9919"}) {
        Bus bus(choice(code));
        bus.set(&BusPins::cs, false);
        bus.index(0x00);
        bus.set(&BusPins::rs, true);
        EXPECT_EQ(bus.panel.drive_mask(), 0);
        bus.set(&BusPins::rd, false);
        EXPECT_EQ(bus.panel.drive_mask(), 0xFFFF);
        EXPECT_EQ(bus.panel.drive_value(), bus.panel.controller().code) << code;
        bus.release();
        EXPECT_EQ(bus.sample(), bus.panel.controller().code) << code;
        bus.set(&BusPins::rd, true);
        EXPECT_EQ(bus.panel.drive_mask(), 0) << code;
        EXPECT_EQ(bus.panel.counters().reads, 1u);
        EXPECT_TRUE(bus.panel.faults().empty()) << code;
    }
}

TEST(PanelDecodeTest, ReadsReturnStoredRegisters) {
    Bus bus(choice("9325"));
    bus.panel.set_logging(true);
    bus.write_reg(0x03, 0x1030);
    EXPECT_EQ(bus.read_reg(0x03), 0x1030);
    bus.write_reg(0x00, 0x0001);  // starting the oscillator does not change the answer
    EXPECT_EQ(bus.read_reg(0x00), 0x9325);
    const LogEntry& last = bus.panel.log().back();
    EXPECT_EQ(last.kind, LogEntry::Kind::register_read);
    EXPECT_EQ(last.reg, 0x00);
    EXPECT_EQ(last.value, 0x9325);
}

TEST(PanelDecodeTest, CsRisingEndsAReadStrobe) {
    Bus bus(choice("9325"));
    bus.set(&BusPins::cs, false);
    bus.index(0x00);
    bus.set(&BusPins::rs, true);
    bus.set(&BusPins::rd, false);
    bus.release();
    bus.set(&BusPins::cs, true);
    EXPECT_EQ(bus.panel.drive_mask(), 0);
    EXPECT_EQ(bus.panel.counters().reads, 1u);
    bus.set(&BusPins::rd, true);
    EXPECT_EQ(bus.panel.counters().reads, 1u);
    EXPECT_TRUE(bus.panel.faults().empty());
}

// ---- GRAM ----

TEST(PanelGramTest, PixelWritesStoreAtTheCounterAndAdvance) {
    Bus bus(choice("9325"));
    bus.panel.set_logging(true);
    set_cursor(bus, kIli, 238, 5);
    bus.burst(0x22, {0xF800, 0x07E0, 0x001F});
    EXPECT_EQ(bus.panel.gram(238, 5), 0xF800);
    EXPECT_EQ(bus.panel.gram(239, 5), 0x07E0);
    EXPECT_EQ(bus.panel.gram(0, 6), 0x001F);  // full window: next line
    EXPECT_EQ(bus.panel.address_x(), 1);
    EXPECT_EQ(bus.panel.address_y(), 6);
    std::vector<std::pair<int, int>> logged;
    for (const LogEntry& e : bus.panel.log()) {
        if (e.kind == LogEntry::Kind::pixel_write) logged.emplace_back(e.x, e.y);
    }
    EXPECT_EQ(logged, (std::vector<std::pair<int, int>>{{238, 5}, {239, 5}, {0, 6}}));
    EXPECT_EQ(bus.panel.counters().pixel_writes, 3u);
    EXPECT_EQ(bus.panel.counters().register_writes, 2u);
}

TEST(PanelGramTest, PixelsChangedCountsOnlyNewValues) {
    Bus bus(choice("9325"));
    set_cursor(bus, kIli, 0, 0);
    bus.burst(0x22, {0x0000, 0x1234, 0x1234});  // power-on content is 0
    EXPECT_EQ(bus.panel.counters().pixel_writes, 3u);
    EXPECT_EQ(bus.panel.counters().pixels_changed, 2u);
    set_cursor(bus, kIli, 1, 0);
    bus.burst(0x22, {0x1234});
    EXPECT_EQ(bus.panel.counters().pixels_changed, 2u);
}

TEST(PanelGramTest, CountersRunWithLoggingOff) {
    Bus bus(choice("9325"));
    bus.write_reg(0x03, 0x1030);
    bus.burst(0x22, {1, 2});
    bus.read_reg(0x00);
    EXPECT_TRUE(bus.panel.log().empty());
    EXPECT_EQ(bus.panel.counters().index_writes, 3u);
    EXPECT_EQ(bus.panel.counters().register_writes, 1u);
    EXPECT_EQ(bus.panel.counters().pixel_writes, 2u);
    EXPECT_EQ(bus.panel.counters().reads, 1u);
    bus.panel.set_logging(true);
    bus.write_reg(0x03, 0x1030);
    EXPECT_EQ(bus.panel.log().size(), 2u);
    bus.panel.clear_log();
    EXPECT_TRUE(bus.panel.log().empty());
}

TEST(PanelGramTest, FirstGramReadAfterTheIndexIsADummy) {
    for (const Family& f : {kIli, kSsd}) {
        Bus bus(choice(f.controller));
        bus.panel.set_gram(5, 7, 0xAAAA);
        bus.panel.set_gram(6, 7, 0xBBBB);
        set_cursor(bus, f, 5, 7);
        bus.set(&BusPins::cs, false);
        bus.index(0x22);
        EXPECT_EQ(bus.read_data(), 0x0000) << f.controller;
        EXPECT_EQ(bus.panel.address_x(), 5) << "the dummy read does not advance";
        EXPECT_EQ(bus.read_data(), 0xAAAA) << f.controller;
        EXPECT_EQ(bus.read_data(), 0xBBBB) << f.controller;
        bus.set(&BusPins::cs, true);
        EXPECT_EQ(bus.panel.address_x(), 7);
        EXPECT_EQ(bus.panel.address_y(), 7);
        EXPECT_EQ(bus.panel.counters().reads, 3u);
        // A new index write owes a new dummy read.
        set_cursor(bus, f, 5, 7);
        bus.set(&BusPins::cs, false);
        bus.index(0x22);
        EXPECT_EQ(bus.read_data(), 0x0000);
        EXPECT_EQ(bus.read_data(), 0xAAAA);
        bus.set(&BusPins::cs, true);
        EXPECT_TRUE(bus.panel.faults().empty());
    }
}

// Window X 10-12, Y 20-21: seven writes visit the six cells in the entry mode's order and
// the seventh is back at the first.
TEST(PanelGramTest, AddressCounterFollowsTheEntryModeInsideTheWindow) {
    using Cells = std::vector<std::pair<int, int>>;
    struct Case {
        bool am, id1, id0;
        Cells order;
    };
    const Case cases[] = {
        {false, true, true, {{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}, {10, 20}}},
        {false, true, false, {{12, 20}, {11, 20}, {10, 20}, {12, 21}, {11, 21}, {10, 21}, {12, 20}}},
        {false, false, true, {{10, 21}, {11, 21}, {12, 21}, {10, 20}, {11, 20}, {12, 20}, {10, 21}}},
        {false, false, false, {{12, 21}, {11, 21}, {10, 21}, {12, 20}, {11, 20}, {10, 20}, {12, 21}}},
        {true, true, true, {{10, 20}, {10, 21}, {11, 20}, {11, 21}, {12, 20}, {12, 21}, {10, 20}}},
        {true, true, false, {{12, 20}, {12, 21}, {11, 20}, {11, 21}, {10, 20}, {10, 21}, {12, 20}}},
        {true, false, true, {{10, 21}, {10, 20}, {11, 21}, {11, 20}, {12, 21}, {12, 20}, {10, 21}}},
        {true, false, false, {{12, 21}, {12, 20}, {11, 21}, {11, 20}, {10, 21}, {10, 20}, {12, 21}}},
    };
    for (const Family& f : {kIli, kSsd}) {
        for (const Case& c : cases) {
            Bus bus(choice(f.controller));
            bus.panel.set_logging(true);
            const std::uint16_t entry = static_cast<std::uint16_t>((c.id1 ? 0x20 : 0) | (c.id0 ? 0x10 : 0) | (c.am ? 0x08 : 0));
            bus.write_reg(f.entry_mode, entry);
            set_window(bus, f, 10, 12, 20, 21);
            set_cursor(bus, f, c.order[0].first, c.order[0].second);
            bus.burst(0x22, {1, 2, 3, 4, 5, 6, 7});
            Cells visited;
            for (const LogEntry& e : bus.panel.log()) {
                if (e.kind == LogEntry::Kind::pixel_write) visited.emplace_back(e.x, e.y);
            }
            const std::string what = std::string(f.controller) + " AM " + std::to_string(c.am) + " I/D1 " +
                                     std::to_string(c.id1) + " I/D0 " + std::to_string(c.id0);
            EXPECT_EQ(visited, c.order) << what;
            // Each of the six cells holds its value; the seventh write overwrote the first.
            for (std::size_t i = 1; i < 6; ++i) {
                EXPECT_EQ(bus.panel.gram(c.order[i].first, c.order[i].second), i + 1) << what;
            }
            EXPECT_EQ(bus.panel.gram(c.order[0].first, c.order[0].second), 7) << what;
            EXPECT_EQ(bus.panel.gram(9, 20), 0) << what;
            EXPECT_EQ(bus.panel.gram(13, 21), 0) << what;
            EXPECT_TRUE(bus.panel.faults().empty()) << what;
        }
    }
}

TEST(PanelGramTest, FullScreenFillCoversEveryCellOnce) {
    Bus bus(choice("9325"));
    set_cursor(bus, kIli, 0, 0);
    std::vector<std::uint16_t> pixels(Panel::kGramWidth * Panel::kGramHeight, 0x5555);
    bus.burst(0x22, pixels);
    EXPECT_EQ(bus.panel.counters().pixels_changed, pixels.size());
    EXPECT_EQ(bus.panel.gram(0, 0), 0x5555);
    EXPECT_EQ(bus.panel.gram(239, 319), 0x5555);
    EXPECT_EQ(bus.panel.address_x(), 0);
    EXPECT_EQ(bus.panel.address_y(), 0);
    EXPECT_EQ(bus.panel.screen(0, 0), bus.panel.gram(239, 0));
}

TEST(PanelGramTest, AddressOutsideTheWindowIsWrittenAndDiagnosed) {
    Bus bus(choice("9325"));
    set_window(bus, kIli, 10, 12, 20, 21);
    set_cursor(bus, kIli, 0, 0);
    bus.burst(0x22, {0x1111, 0x2222});
    EXPECT_EQ(bus.panel.gram(0, 0), 0x1111);
    ASSERT_NE(bus.fault(Fault::Kind::address_outside_window), nullptr);
    EXPECT_EQ(bus.fault_count(Fault::Kind::address_outside_window), 1u);
    // The counter re-enters the window at its first cell.
    EXPECT_EQ(bus.panel.gram(10, 20), 0x2222);
    EXPECT_FALSE(bus.fault(Fault::Kind::address_outside_window)->detail.empty());
}

// What a run's summary and its contact sheet say of the panel's faults: each kind on a line
// of its own, a bus fault told from a model diagnostic, with its count and first occurrence.
TEST(PanelFaultTest, EachKindIsDescribedForTheRunsSummary) {
    EXPECT_EQ(sim::panel::describe_faults(Bus(choice("9325")).panel.faults()), std::vector<std::string>{"panel: no faults"});

    Bus bus(choice("9325"));
    set_window(bus, kIli, 10, 12, 20, 21);
    set_cursor(bus, kIli, 0, 0);
    bus.burst(0x22, {0x1111, 0x2222});
    set_cursor(bus, kIli, 5, 5);
    bus.burst(0x22, {0x3333});
    bus.set(&BusPins::cs, true);
    bus.set(&BusPins::wr, false);
    bus.set(&BusPins::wr, true);
    const std::vector<std::string> lines = sim::panel::describe_faults(bus.panel.faults());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "panel: address outside the window (a model diagnostic), 2 times, first: " +
                            bus.fault(Fault::Kind::address_outside_window)->detail);
    EXPECT_NE(lines[0].find("(0, 0) outside the window X 10-12, Y 20-21"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("panel: strobe without chip select (bus fault), 1 time, first: ", 0), 0u) << lines[1];
}

TEST(PanelGramTest, AddressOutsideTheGramWritesNothing) {
    Bus bus(choice("9325"));
    set_window(bus, kIli, 0, 239, 0, 319);
    set_cursor(bus, kIli, 250, 400);
    bus.burst(0x22, {0x1111});
    EXPECT_EQ(bus.panel.counters().pixels_changed, 0u);
    EXPECT_EQ(bus.fault_count(Fault::Kind::address_outside_window), 1u);
}

TEST(PanelGramTest, WindowBeyondTheGramIsDiagnosedAndTheCounterStaysInTheGram) {
    Bus bus(choice("9325"));
    set_window(bus, kIli, 230, 250, 0, 319);
    set_cursor(bus, kIli, 238, 0);
    bus.burst(0x22, {1, 2, 3, 4});
    EXPECT_EQ(bus.fault_count(Fault::Kind::window_outside_gram), 4u);
    EXPECT_EQ(bus.panel.gram(238, 0), 1);
    EXPECT_EQ(bus.panel.gram(239, 0), 2);
    EXPECT_EQ(bus.panel.counters().pixels_changed, 2u);  // X 240 and 241 do not exist
}

// ---- controllers ----

TEST(PanelControllerTest, DisplayOnFollowsTheDisplayControlRegister) {
    struct Case {
        const char* controller;
        std::uint16_t r07;
        bool on;
    };
    const Case cases[] = {
        {"9325", 0x0133, true}, {"9325", 0x0101, false}, {"9320", 0x0173, true}, {"9325", 0x0002, false},
        {"8989", 0x0033, true}, {"8989", 0x0233, true},  {"8989", 0x0023, false}, {"8999", 0x0021, false},
    };
    for (const Case& c : cases) {
        Bus bus(choice(c.controller));
        EXPECT_FALSE(bus.panel.display_on());
        bus.write_reg(0x07, c.r07);
        EXPECT_EQ(bus.panel.display_on(), c.on) << c.controller << " R07h " << c.r07;
    }
}

TEST(PanelControllerTest, SsdWindowComesFromR44ToR46AndIgnoresR50ToR53) {
    Bus bus(choice("8989"));
    bus.write_reg(0x50, 0x0005);
    bus.write_reg(0x51, 0x0006);
    EXPECT_EQ(bus.panel.register_value(0x50), 0);
    EXPECT_EQ(bus.read_reg(0x51), 0);
    // Full window from reset: the counter runs along the whole line.
    set_cursor(bus, kSsd, 238, 3);
    bus.burst(0x22, {1, 2, 3});
    EXPECT_EQ(bus.panel.gram(0, 4), 3);
    // R44h: end in the high byte, start in the low byte.
    bus.write_reg(0x44, 0x0604);
    bus.write_reg(0x45, 10);
    bus.write_reg(0x46, 11);
    set_cursor(bus, kSsd, 5, 10);
    bus.burst(0x22, {4, 5, 6});
    EXPECT_EQ(bus.panel.gram(5, 10), 4);
    EXPECT_EQ(bus.panel.gram(6, 10), 5);
    EXPECT_EQ(bus.panel.gram(4, 11), 6);
    EXPECT_TRUE(bus.panel.faults().empty());
}

TEST(PanelControllerTest, CursorRegistersFollowTheAddressMap) {
    struct Case {
        const char* controller;
        std::uint8_t x_reg, y_reg, other_x_reg;
    };
    const Case cases[] = {
        {"9325", 0x20, 0x21, 0x4E},
        {"8999", 0x4E, 0x4F, 0x20},
        {"9919", 0x4E, 0x4F, 0x20},
        {"1234", 0x20, 0x21, 0x4E},  // other answering codes keep the ILI932x map
    };
    for (const Case& c : cases) {
        Bus bus(choice(c.controller));
        bus.write_reg(c.x_reg, 17);
        bus.write_reg(c.y_reg, 300);
        bus.write_reg(c.other_x_reg, 99);
        EXPECT_EQ(bus.panel.address_x(), 17) << c.controller;
        EXPECT_EQ(bus.panel.address_y(), 300) << c.controller;
        EXPECT_EQ(bus.read_reg(0x00), bus.panel.controller().code) << c.controller;
        bus.burst(0x22, {0xABCD});
        EXPECT_EQ(bus.panel.gram(17, 300), 0xABCD) << c.controller;
    }
}

TEST(PanelControllerTest, ResetRestoresRegistersAndKeepsTheGram) {
    Bus bus(choice("9325"));
    bus.panel.set_logging(true);
    bus.write_reg(0x03, 0x1038);
    set_window(bus, kIli, 10, 12, 20, 21);
    set_cursor(bus, kIli, 11, 21);
    bus.burst(0x22, {0x4321});
    bus.write_reg(0x07, 0x0133);
    bus.set(&BusPins::rst, false);
    EXPECT_TRUE(bus.panel.in_reset());
    bus.set(&BusPins::rst, true);
    EXPECT_FALSE(bus.panel.in_reset());
    EXPECT_EQ(bus.panel.gram(11, 21), 0x4321);
    EXPECT_FALSE(bus.panel.display_on());
    EXPECT_EQ(bus.panel.address_x(), 0);
    EXPECT_EQ(bus.panel.address_y(), 0);
    EXPECT_EQ(bus.panel.register_value(0x51), 239);
    EXPECT_EQ(bus.panel.register_value(0x53), 319);
    const auto& log = bus.panel.log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const LogEntry& e) { return e.kind == LogEntry::Kind::reset; }), 1);
    // Default entry mode: X first, both increasing, over the full window.
    set_cursor(bus, kIli, 239, 0);
    bus.burst(0x22, {1, 2});
    EXPECT_EQ(bus.panel.gram(0, 1), 2);
}

TEST(PanelControllerTest, NothingIsAcceptedOrSeenWhileInReset) {
    Bus bus(choice("9325"));
    bus.set(&BusPins::rst, false);
    bus.write_reg(0x60, 0x1234);
    bus.set(&BusPins::cs, true);
    bus.set(&BusPins::wr, false);  // strobes without CS while in reset: not judged
    bus.set(&BusPins::wr, true);
    bus.set(&BusPins::cs, false);
    bus.set(&BusPins::rd, false);
    EXPECT_EQ(bus.panel.drive_mask(), 0);
    bus.set(&BusPins::rd, true);
    bus.set(&BusPins::cs, true);
    bus.set(&BusPins::rst, true);
    EXPECT_EQ(bus.panel.register_value(0x60), 0);
    EXPECT_EQ(bus.panel.counters().index_writes, 0u);
    EXPECT_EQ(bus.panel.counters().reads, 0u);
    EXPECT_TRUE(bus.panel.faults().empty());
}

TEST(PanelControllerTest, NoPanelNeverDrivesAndAcceptsNothing) {
    Bus bus(choice("none"));
    bus.panel.set_logging(true);
    bus.write_reg(0x03, 0x1030);
    bus.burst(0x22, {1, 2, 3});
    EXPECT_EQ(bus.read_reg(0x00), 0xFFFF);  // the pull-ups
    EXPECT_EQ(bus.panel.drive_mask(), 0);
    EXPECT_EQ(bus.panel.gram(0, 0), 0);
    EXPECT_EQ(bus.panel.counters().index_writes + bus.panel.counters().register_writes +
                  bus.panel.counters().pixel_writes + bus.panel.counters().reads,
              0u);
    EXPECT_TRUE(bus.panel.log().empty());
    EXPECT_FALSE(bus.panel.display_on());
    bus.pulse_reset();
    EXPECT_TRUE(bus.panel.log().empty());
}

// ---- faults ----

TEST(PanelFaultTest, McuStillDrivingAtTheEndOfAReadIsContention) {
    Bus bus(choice("9325"));
    bus.set(&BusPins::cs, false);
    bus.index(0x00);
    bus.set(&BusPins::rs, true);
    bus.set(&BusPins::rd, false);  // the data lines stay outputs
    bus.set(&BusPins::rd, true);
    bus.set(&BusPins::cs, true);
    ASSERT_EQ(bus.fault_count(Fault::Kind::contention), 1u);
    const Fault* f = bus.fault(Fault::Kind::contention);
    EXPECT_GT(f->first_cycle, 0u);
    EXPECT_NE(f->detail.find("0xFFFF"), std::string::npos) << f->detail;
}

TEST(PanelFaultTest, ReleasingTheLinesAfterRdFallsIsClean) {
    Bus bus(choice("9325"));
    for (int i = 0; i < 3; ++i) bus.read_reg(0x00);
    EXPECT_TRUE(bus.panel.faults().empty());
    EXPECT_EQ(bus.panel.counters().reads, 3u);
}

TEST(PanelFaultTest, McuDrivingAgainDuringAReadIsContentionOncePerStrobe) {
    Bus bus(choice("9325"));
    bus.set(&BusPins::cs, false);
    bus.index(0x00);
    bus.set(&BusPins::rs, true);
    bus.set(&BusPins::rd, false);
    bus.release();
    bus.drive(0x0001);  // lines outputs again with RD still low
    bus.set(&BusPins::rd, true);
    bus.set(&BusPins::cs, true);
    EXPECT_EQ(bus.fault_count(Fault::Kind::contention), 1u);
    // Counted again in a later strobe.
    bus.set(&BusPins::cs, false);
    bus.set(&BusPins::rd, false);
    bus.set(&BusPins::rd, true);
    bus.set(&BusPins::cs, true);
    EXPECT_EQ(bus.fault_count(Fault::Kind::contention), 2u);
}

TEST(PanelFaultTest, StrobesWithCsHighAreReportedAndIgnored) {
    for (bool BusPins::*strobe : {&BusPins::wr, &BusPins::rd}) {
        Bus bus(choice("9325"));
        bus.set(&BusPins::rs, false);
        bus.drive(0x0060);
        bus.set(strobe, false);
        EXPECT_EQ(bus.panel.drive_mask(), 0);
        bus.set(strobe, true);
        EXPECT_EQ(bus.fault_count(Fault::Kind::strobe_without_cs), 1u);
        EXPECT_EQ(bus.panel.counters().index_writes + bus.panel.counters().reads, 0u);
    }
}

TEST(PanelFaultTest, StrobeFallingWithCsLowIsNoStrobeWithoutCs) {
    Bus bus(choice("9325"));
    bus.set(&BusPins::cs, false);
    bus.set(&BusPins::rs, false);
    bus.drive(0x0060);
    bus.set(&BusPins::wr, false);
    bus.set(&BusPins::cs, true);
    bus.set(&BusPins::wr, true);  // CS was gone at the edge: ignored, not a fault
    EXPECT_EQ(bus.panel.counters().index_writes, 0u);
    EXPECT_TRUE(bus.panel.faults().empty());
}

TEST(PanelFaultTest, DataChangingWhileWrIsLowIsReportedAndTheEdgeValueTaken) {
    Bus bus(choice("9325"));
    bus.set(&BusPins::cs, false);
    bus.index(0x60);
    bus.set(&BusPins::rs, true);
    bus.drive(0x1111);
    bus.set(&BusPins::wr, false);
    bus.drive(0x2222);
    bus.drive(0x3333);
    bus.set(&BusPins::wr, true);
    bus.set(&BusPins::cs, true);
    EXPECT_EQ(bus.fault_count(Fault::Kind::data_changed_during_write), 1u);  // once per pulse
    EXPECT_EQ(bus.panel.register_value(0x60), 0x3333);
}

TEST(PanelFaultTest, DataChangingWithWrLowButCsHighIsNoWriteFault) {
    Bus bus(choice("9325"));
    bus.set(&BusPins::wr, false);  // as the SAM7X bus set-up leaves WR
    bus.drive(0x1234);
    bus.drive(0x0000);
    bus.set(&BusPins::cs, false);
    bus.set(&BusPins::rs, false);
    bus.set(&BusPins::wr, true);  // still a valid index strobe
    bus.set(&BusPins::cs, true);
    EXPECT_EQ(bus.panel.counters().index_writes, 1u);
    EXPECT_TRUE(bus.panel.faults().empty());
}

// ---- power-on reset ----

// A run that leaves a mark on everything a panel keeps: registers, window, cursor, GRAM, the
// dummy-read state, the log, the counters, the faults, and the bus left mid-strobe.
void leave_marks(Bus& bus, const Family& f) {
    bus.panel.set_logging(true);
    bus.write_reg(f.entry_mode, 0x1018);
    set_window(bus, f, 3, 40, 5, 60);
    set_cursor(bus, f, 7, 9);
    bus.burst(0x22, {0x1111, 0x2222, 0x3333});
    set_cursor(bus, f, 7, 9);
    (void)bus.read_reg(0x22);
    bus.write_reg(0x07, 0x0133);
    bus.panel.set_gram(100, 200, 0xBEEF);
    bus.set(&BusPins::wr, false);  // a strobe without CS: a fault
    bus.set(&BusPins::wr, true);
    bus.pulse_reset();
    bus.write_reg(0x60, 0x2700);
    bus.set(&BusPins::cs, false);
    bus.index(0x22);
    bus.set(&BusPins::rd, false);  // the MCU still driving: contention, the read left open
}

void expect_same_panel(const Panel& got, const Panel& want) {
    EXPECT_EQ(got.controller().name(), want.controller().name());
    for (int reg = 0; reg <= 0xFF; ++reg) {
        EXPECT_EQ(got.register_value(static_cast<std::uint8_t>(reg)), want.register_value(static_cast<std::uint8_t>(reg)))
            << "R" << std::hex << reg;
    }
    int cells_differing = 0;
    for (int y = 0; y < Panel::kGramHeight; ++y) {
        for (int x = 0; x < Panel::kGramWidth; ++x) cells_differing += got.gram(x, y) != want.gram(x, y);
    }
    EXPECT_EQ(cells_differing, 0);
    EXPECT_EQ(got.address_x(), want.address_x());
    EXPECT_EQ(got.address_y(), want.address_y());
    EXPECT_EQ(got.display_on(), want.display_on());
    EXPECT_EQ(got.in_reset(), want.in_reset());
    EXPECT_EQ(got.drive_mask(), want.drive_mask());
    EXPECT_EQ(got.drive_value(), want.drive_value());
    const auto& c = got.counters();
    const auto& w = want.counters();
    EXPECT_EQ(std::vector<std::uint64_t>({c.index_writes, c.register_writes, c.pixel_writes, c.reads, c.pixels_changed}),
              std::vector<std::uint64_t>({w.index_writes, w.register_writes, w.pixel_writes, w.reads, w.pixels_changed}));
    ASSERT_EQ(got.log().size(), want.log().size());
    for (std::size_t i = 0; i < got.log().size(); ++i) {
        const LogEntry& a = got.log()[i];
        const LogEntry& b = want.log()[i];
        EXPECT_TRUE(a.kind == b.kind && a.reg == b.reg && a.value == b.value && a.x == b.x && a.y == b.y &&
                    a.cycle == b.cycle)
            << "log entry " << i;
    }
    ASSERT_EQ(got.faults().size(), want.faults().size());
    for (std::size_t i = 0; i < got.faults().size(); ++i) {
        const Fault& a = got.faults()[i];
        const Fault& b = want.faults()[i];
        EXPECT_TRUE(a.kind == b.kind && a.count == b.count && a.first_cycle == b.first_cycle && a.detail == b.detail)
            << "fault " << i << ": " << a.detail << " / " << b.detail;
    }
}

TEST(PanelPowerOnResetTest, AResetPanelBehavesAsAFreshOne) {
    struct Case {
        const char* before;
        const Family& before_family;
        const char* after;  // nullptr: the same controller, reset without naming it
        const Family& after_family;
    };
    const Case cases[] = {
        {"9325", kIli, nullptr, kIli},  {"8989", kSsd, nullptr, kSsd}, {"9325", kIli, "8999", kSsd},
        {"8989", kSsd, "9919", kSsd},   {"9320", kIli, "none", kIli},  {"none", kIli, "9328", kIli},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " then " + (c.after != nullptr ? c.after : "the same"));
        Bus used(choice(c.before));
        leave_marks(used, c.before_family);
        if (c.after != nullptr) {
            used.panel.reset_to_power_on(choice(c.after));
        } else {
            used.panel.reset_to_power_on();
        }
        // The same start as a fresh Bus: the clock from zero, the pins idle.
        used.clock = sim::Clock(100000000);
        used.pins = BusPins{};
        used.apply();
        Bus fresh(choice(c.after != nullptr ? c.after : c.before));
        expect_same_panel(used.panel, fresh.panel);
        EXPECT_TRUE(used.panel.log().empty());
        EXPECT_TRUE(used.panel.faults().empty());
        EXPECT_EQ(used.panel.gram(100, 200), 0);
        // And from there the same input does the same.
        leave_marks(used, c.after_family);
        leave_marks(fresh, c.after_family);
        expect_same_panel(used.panel, fresh.panel);
    }
}

// A reset clears what was written, wherever and however it was written (the first and the
// last row, a burst wrapping onto the next row, a whole screen, cells set directly).
TEST(PanelPowerOnResetTest, EveryCellWrittenComesBackToZero) {
    struct Case {
        const char* what;
        void (*write)(Bus&);
    };
    const Case cases[] = {
        {"the first and the last cell", [](Bus& b) {
             b.panel.set_gram(0, 0, 0x1111);
             b.panel.set_gram(239, 319, 0x2222);
         }},
        {"a burst from the end of row 318 onto row 319", [](Bus& b) {
             set_cursor(b, kIli, 238, 318);
             b.burst(0x22, {0x3333, 0x4444, 0x5555});
         }},
        {"a middle row over the bus, then row 0 directly", [](Bus& b) {
             set_cursor(b, kIli, 17, 160);
             b.burst(0x22, {0x6666});
             b.panel.set_gram(3, 0, 0x7777);
         }},
        {"the whole screen", [](Bus& b) {
             set_cursor(b, kIli, 0, 0);
             b.burst(0x22, std::vector<std::uint16_t>(Panel::kGramWidth * Panel::kGramHeight, 0x8888));
         }},
    };
    for (const Case& c : cases) {
        Bus bus(choice("9325"));
        c.write(bus);
        int written = 0;
        for (int y = 0; y < Panel::kGramHeight; ++y) {
            for (int x = 0; x < Panel::kGramWidth; ++x) written += bus.panel.gram(x, y) != 0;
        }
        EXPECT_GT(written, 0) << c.what;
        for (int round = 0; round < 2; ++round) {  // and again: a reset forgets the rows it cleared
            bus.panel.reset_to_power_on();
            int left = 0;
            for (int y = 0; y < Panel::kGramHeight; ++y) {
                for (int x = 0; x < Panel::kGramWidth; ++x) left += bus.panel.gram(x, y) != 0;
            }
            EXPECT_EQ(left, 0) << c.what << ", reset " << round + 1;
            c.write(bus);
        }
    }
}

}  // namespace
