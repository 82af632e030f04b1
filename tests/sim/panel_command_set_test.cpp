// The command-set controllers (ILI9341, ST7789V) of the panel model, driven pin by pin:
// identification reads, the column and page window, the memory access control, the waits
// after reset and Sleep Out, unknown commands and wrong parameter counts, and what the glass
// shows before and after the display is switched on.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "sim/panel/panel.h"
#include "tests/sim/panel_bus.h"

namespace {

using panel_bus::Bus;
using sim::panel::ControllerChoice;
using sim::panel::ControllerKind;
using sim::panel::Fault;

ControllerChoice chip(const char* name) {
    ControllerChoice c;
    EXPECT_TRUE(ControllerChoice::parse(name, c)) << name;
    EXPECT_EQ(c.kind, ControllerKind::command_set) << name;
    return c;
}

constexpr std::uint64_t kMsCycles = 100000;  // at the test bus's 100 MHz

// A command-set controller on the bus, with the host's side of its protocol.
struct Host : Bus {
    explicit Host(const char* name) : Bus(chip(name)) {}

    void wait_ms(std::uint64_t ms) { clock.advance(ms * kMsCycles); }
    void command(std::uint8_t code, std::initializer_list<std::uint8_t> parameters = {}) {
        set(&panel_bus::BusPins::cs, false);
        index(code);
        for (std::uint8_t p : parameters) data(p);
        set(&panel_bus::BusPins::cs, true);
    }
    // The command, then `count` reads (the dummy read included), low bytes.
    std::vector<std::uint16_t> read(std::uint8_t code, int count) {
        set(&panel_bus::BusPins::cs, false);
        index(code);
        std::vector<std::uint16_t> values;
        for (int i = 0; i < count; ++i) values.push_back(read_data());
        set(&panel_bus::BusPins::cs, true);
        return values;
    }
    // Out of reset into a display that shows what is written, with memory access control
    // `madctl`, as the datasheets' power-on flow does it.
    void bring_up(std::uint8_t madctl) {
        wait_ms(120);
        command(0x11);  // Sleep Out, 120 ms after the power-on reset
        wait_ms(5);
        command(0x3A, {0x55});
        command(0x36, {madctl});
        command(0x29);
    }
    void window(int c0, int c1, int p0, int p1) {
        command(0x2A, {std::uint8_t(c0 >> 8), std::uint8_t(c0), std::uint8_t(c1 >> 8), std::uint8_t(c1)});
        command(0x2B, {std::uint8_t(p0 >> 8), std::uint8_t(p0), std::uint8_t(p1 >> 8), std::uint8_t(p1)});
    }
};

TEST(CommandSetIdentification, EachChipAnswersItsOwnReadsAfterTheDummy) {
    struct Case {
        const char* chip;
        std::uint8_t command;
        std::vector<std::uint16_t> expected;  // dummy first
        bool unknown;
    };
    const Case cases[] = {
        {"9341", 0xD3, {0x00, 0x00, 0x93, 0x41}, false},
        {"9341", 0x04, {0x00, 0x00, 0x00, 0x00}, false},  // module IDs unprogrammed
        {"7789", 0x04, {0x00, 0x85, 0x85, 0x52}, false},
        {"7789", 0xDA, {0x00, 0x85}, false},
        {"7789", 0xDC, {0x00, 0x52}, false},
        {"7789", 0xD3, {0x00, 0x00, 0x00, 0x00}, true},  // no D3h: a NOP
        {"9341", 0x00, {0x00, 0x00}, false},              // register 0 of the older chips: a NOP
    };
    for (const Case& c : cases) {
        Host host(c.chip);
        host.wait_ms(10);
        EXPECT_EQ(host.read(c.command, static_cast<int>(c.expected.size())), c.expected)
            << c.chip << " command " << std::hex << int{c.command};
        EXPECT_EQ(host.fault(Fault::Kind::unknown_command) != nullptr, c.unknown) << c.chip << " " << int{c.command};
    }
}

TEST(CommandSetWindow, WritesFillTheColumnRangeThenThePagesAndWrapToTheStart) {
    Host host("7789");  // its glass shows the frame memory as it lies: no mirroring
    host.bring_up(0x00);
    host.window(10, 12, 20, 21);
    host.burst(0x2C, {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(host.panel.gram(10, 20), 7) << "the seventh pixel wraps to the window's start";
    EXPECT_EQ(host.panel.gram(11, 20), 2);
    EXPECT_EQ(host.panel.gram(12, 20), 3);
    EXPECT_EQ(host.panel.gram(10, 21), 4);
    EXPECT_EQ(host.panel.gram(12, 21), 6);
    EXPECT_EQ(host.panel.gram(13, 20), 0) << "nothing outside the columns";
    // Memory Write starts again at the window's start; Write Continue goes on.
    host.burst(0x2C, {8});
    EXPECT_EQ(host.panel.gram(10, 20), 8);
    host.burst(0x3C, {9});
    EXPECT_EQ(host.panel.gram(11, 20), 9);
    EXPECT_TRUE(host.panel.faults().empty()) << host.panel.faults()[0].detail;
}

TEST(CommandSetWindow, MemoryAccessControlMapsTheHostsAddressesOntoTheFrame) {
    // The first two pixels of a window of columns 3-4, pages 5-6; in the panel's frame.
    struct Case {
        const char* chip;
        std::uint8_t madctl;
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {"7789", 0x00, 3, 5, 4, 5},
        {"7789", 0x40, 236, 5, 235, 5},  // MX: columns right to left
        {"7789", 0x80, 3, 314, 4, 314},  // MY: rows bottom to top
        {"7789", 0x20, 5, 3, 5, 4},      // MV: the column address runs down the rows
        {"9341", 0x40, 3, 5, 4, 5},      // MX undoes the module's right-to-left source wiring
        {"9341", 0x00, 236, 5, 235, 5},
        {"9341", 0x60, 5, 3, 5, 4},      // MV with MX: still down the rows, columns as the frame's
    };
    for (const Case& c : cases) {
        Host host(c.chip);
        host.bring_up(c.madctl);
        host.window(3, 4, 5, 6);
        host.burst(0x2C, {0xAAAA, 0xBBBB});
        EXPECT_EQ(host.panel.gram(c.x0, c.y0), 0xAAAA) << c.chip << " MADCTL " << std::hex << int{c.madctl};
        EXPECT_EQ(host.panel.gram(c.x1, c.y1), 0xBBBB) << c.chip << " MADCTL " << std::hex << int{c.madctl};
    }
}

TEST(CommandSetWindow, MemoryReadReturnsThePixelsInThreeBytesEachAfterItsDummyRead) {
    for (const char* name : {"9341", "7789"}) {
        Host host(name);
        host.bring_up(0x48);
        host.window(100, 101, 200, 200);
        // Red 10101, green 010111, blue 11111 (A8h, 5Ch, F8h); then pure green (00h, FCh, 00h).
        host.burst(0x2C, {0xAAFF, 0x07E0});
        host.window(100, 101, 200, 200);
        EXPECT_EQ(host.read(0x2E, 4), (std::vector<std::uint16_t>{0x0000, 0xA85C, 0xF800, 0xFC00})) << name;
    }
}

TEST(CommandSetWindow, RangesBeyondTheFrameMemoryAreReportedAndWriteNothingThere) {
    Host host("7789");
    host.bring_up(0x00);
    host.window(239, 240, 0, 0);
    ASSERT_NE(host.fault(Fault::Kind::window_outside_gram), nullptr);
    host.burst(0x2C, {0x1111, 0x2222});
    EXPECT_EQ(host.panel.gram(239, 0), 0x1111);
    EXPECT_EQ(host.fault_count(Fault::Kind::address_outside_window), 1u) << "column 240 does not exist";
}

TEST(CommandSetProtocol, UnknownCommandsAndWrongParameterCountsAreReportedAsTheChipTreatsThem) {
    Host host("9341");
    host.bring_up(0x48);
    host.command(0xFE, {1, 2});  // no such command: a NOP, its data ignored
    EXPECT_EQ(host.fault_count(Fault::Kind::unknown_command), 1u);
    host.command(0x36, {0x08, 0x40});  // one parameter too many: the first counts
    EXPECT_EQ(host.fault_count(Fault::Kind::parameter_count), 1u);
    EXPECT_EQ(host.read(0x0B, 2)[1], 0x08);
    host.window(0, 239, 0, 319);
    host.command(0x2A, {0, 5});  // cut short by the next command: not applied
    host.burst(0x2C, {0x4321});
    EXPECT_EQ(host.fault_count(Fault::Kind::parameter_count), 2u);
    EXPECT_EQ(host.panel.address_x(), 238) << "the columns still start at 0: next column 1, on the mirrored glass";
    EXPECT_EQ(host.panel.gram(239, 0), 0x4321);
}

TEST(CommandSetTiming, CommandsWithinTheWaitsAfterResetAndSleepOutAreLost) {
    {
        Host host("9341");
        host.wait_ms(10);
        host.command(0x01);  // software reset
        host.wait_ms(2);
        host.command(0x36, {0x40});  // within 5 ms of the reset: lost
        EXPECT_NE(host.fault(Fault::Kind::command_too_soon), nullptr);
        EXPECT_EQ(host.read(0x0B, 2)[1], 0x00);
        host.wait_ms(10);
        host.command(0x11);  // Sleep Out 12 ms after the reset: too soon as well
        EXPECT_EQ(host.fault_count(Fault::Kind::command_too_soon), 2u);
        host.command(0x29);
        EXPECT_FALSE(host.panel.display_on()) << "still asleep";
    }
    {
        Host host("7789");
        host.bring_up(0x00);
        EXPECT_TRUE(host.panel.faults().empty()) << host.panel.faults()[0].detail;
        EXPECT_TRUE(host.panel.display_on());
        host.command(0x10);  // Sleep In
        host.wait_ms(5);
        host.command(0x11);
        host.wait_ms(1);
        host.command(0x28);  // 1 ms after Sleep Out: lost
        EXPECT_EQ(host.fault_count(Fault::Kind::command_too_soon), 1u);
        EXPECT_TRUE(host.panel.display_on());
    }
}

TEST(CommandSetGlass, ShowsTheModulesBlankUntilTheDisplayIsOnThenItsColours) {
    struct Case {
        const char* chip;
        std::uint8_t madctl;
        std::uint16_t blank, written, shown;
    };
    const Case cases[] = {
        {"9341", 0x48, 0xFFFF, 0xF800, 0xF800},  // BGR module, BGR order: as written
        {"9341", 0x40, 0xFFFF, 0xF800, 0x001F},  // RGB order on BGR filters: red shows blue
        {"7789", 0x00, 0x0000, 0xF800, 0xF800},
        {"7789", 0x08, 0x0000, 0x07E0, 0x07E0},  // green stays green either way
    };
    for (const Case& c : cases) {
        Host host(c.chip);
        EXPECT_EQ(host.panel.glass(0, 0), c.blank) << c.chip << ": reset state, display off";
        EXPECT_FALSE(host.panel.blank_reason().empty());
        host.bring_up(c.madctl);
        host.window(0, 239, 0, 319);
        host.burst(0x2C, {c.written});
        // Column 0, page 0 lies at the top right of the frame on the mirrored module.
        const bool mirrored = (c.madctl & 0x40) != 0;
        const int x = mirrored == (c.chip[0] == '9') ? 0 : 239;
        EXPECT_EQ(host.panel.gram(x, 0), c.written) << c.chip;
        EXPECT_EQ(host.panel.glass(0, 239 - x), c.shown) << c.chip << " MADCTL " << std::hex << int{c.madctl};
        EXPECT_TRUE(host.panel.blank_reason().empty());
    }
}

TEST(RegisterIndexedGlass, AnUnprogrammedOrSwitchedOffPanelShowsWhite) {
    for (const char* name : {"9325", "8989", "9919", "1234", "none"}) {
        ControllerChoice c;
        ASSERT_TRUE(ControllerChoice::parse(name, c));
        Bus bus(c);
        bus.panel.set_gram(239, 0, 0x0000);
        EXPECT_EQ(bus.panel.glass(0, 0), 0xFFFF) << name;
        EXPECT_FALSE(bus.panel.blank_reason().empty()) << name;
    }
    Bus bus(ControllerChoice{ControllerKind::ili932x, 0x9325});
    bus.write_reg(0x07, 0x0133);
    bus.panel.set_gram(239, 0, 0x1234);
    EXPECT_EQ(bus.panel.glass(0, 0), 0x1234);
    bus.panel.set_register(0x07, 0x0000);  // and off again
    EXPECT_EQ(bus.panel.glass(0, 0), 0xFFFF);
}

}  // namespace
