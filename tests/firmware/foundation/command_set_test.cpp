// The command-set controllers (ILI9341, ST7789V) as the panel sees them: found by their
// identification reads after register 0, brought up with the datasheets' waits, and drawn
// on through their window commands in the same screen frame as the register-indexed ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lcd.h"
#include "tests/support/board_fixture.h"

namespace {

using sim::panel::Fault;
using sim::panel::LogEntry;
using testing_support::BoardTest;
using testing_support::controller;

class CommandSet : public BoardTest, public ::testing::WithParamInterface<const char*> {
protected:
    CommandSet() : BoardTest(controller(GetParam())) {}

    std::uint64_t ms(std::uint64_t cycles) { return cycles * 1000 / machine().clock().hz(); }
    void expect_no_faults() {
        for (const Fault& f : panel().faults()) ADD_FAILURE() << f.detail;
    }
};

TEST_P(CommandSet, IsFoundAndBroughtUpWithTheDatasheetsWaits) {
    start_log();
    bring_up();
    EXPECT_EQ(DeviceCode, std::stoul(GetParam(), nullptr, 16));
    // The commands after the last identification read, with their parameters.
    size_t first = 0;
    for (size_t i = 0; i < log().size(); ++i)
        if (log()[i].kind == LogEntry::Kind::register_read) first = i + 1;
    std::vector<std::uint8_t> commands;
    std::vector<std::uint64_t> at;
    std::vector<std::vector<std::uint16_t>> parameters;
    for (size_t i = first; i < log().size(); ++i) {
        const LogEntry& e = log()[i];
        if (e.kind == LogEntry::Kind::index_write) {
            commands.push_back(static_cast<std::uint8_t>(e.reg));
            at.push_back(e.cycle);
            parameters.emplace_back();
        } else if (e.kind == LogEntry::Kind::register_write) {
            parameters.back().push_back(e.value);
        }
    }
    ASSERT_EQ(commands, (std::vector<std::uint8_t>{0x01, 0x11, 0x3A, 0x36, 0x29}));
    EXPECT_EQ(parameters[2], std::vector<std::uint16_t>{0x55}) << "16 bits a pixel";
    EXPECT_EQ(parameters[3].size(), 1u);
    EXPECT_GE(ms(at[1] - at[0]), 120u) << "sleep out no sooner than 120 ms after the software reset";
    EXPECT_GE(ms(at[2] - at[1]), 5u) << "and 5 ms before the next command";
    EXPECT_TRUE(panel().display_on());
    EXPECT_FALSE(panel().in_reset());
    expect_no_faults();
}

TEST_P(CommandSet, PixelsLandWhereTheyDoOnTheRegisterIndexedControllers) {
    bring_up();
    struct Case {
        unsigned x, y;
        int gram_x, gram_y;
        int color;
    };
    const Case cases[] = {{0, 0, 239, 0, 0xF800}, {319, 239, 0, 319, 0x001F}, {100, 50, 189, 100, 0x107E0}};
    for (const Case& c : cases) {
        tftlcd_write_pixel(c.x, c.y, c.color);
        EXPECT_EQ(panel().gram(c.gram_x, c.gram_y), c.color & 0xFFFF) << c.x << ", " << c.y;
        EXPECT_EQ(tftlcd_read_pixel(static_cast<int>(c.x), static_cast<int>(c.y)), c.color & 0xFFFF) << c.x << ", " << c.y;
    }
    // The glass shows the colours as written: the access control's colour order is the module's.
    EXPECT_EQ(panel().glass(0, 0), 0xF800);
    EXPECT_EQ(panel().glass(319, 239), 0x001F);
    expect_no_faults();
}

TEST_P(CommandSet, ClearIsOneMemoryWriteOverTheWholeFrame) {
    bring_up();
    paint_gram(0x0000);
    start_log();
    LCD_Clear(0x1234);
    int memory_writes = 0;
    for (const LogEntry& e : log()) memory_writes += e.kind == LogEntry::Kind::index_write && e.reg == 0x2C;
    EXPECT_EQ(memory_writes, 1);
    EXPECT_EQ(panel().counters().pixel_writes, 76800u);
    EXPECT_EQ(screen_pixels_not(0x1234), 0);
    const auto cells = gram_writes();
    EXPECT_EQ(cells.front(), (testing_support::GramPoint{0, 0}));
    EXPECT_EQ(cells[240], (testing_support::GramPoint{0, 1})) << "along X first, line by line";
    EXPECT_TRUE(machine().bus_pins().cs);
    expect_no_faults();
}

TEST_P(CommandSet, FillAndPointsKeepTheirWindowAndEndWithCsHigh) {
    bring_up();
    paint_gram(0x0000);
    LCD_Fill(10, 20, 12, 22, 0x4444);
    EXPECT_TRUE(machine().bus_pins().cs);
    int filled = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) filled += panel().gram(x, y) == 0x4444;
    EXPECT_EQ(filled, 9);
    EXPECT_EQ(panel().gram(12, 22), 0x4444);
    LCD_DrawPoint1(200, 300, 0x5555);
    EXPECT_EQ(panel().gram(200, 300), 0x5555);
    EXPECT_TRUE(machine().bus_pins().cs);
    expect_no_faults();
}

INSTANTIATE_TEST_SUITE_P(Controllers, CommandSet, ::testing::Values("9341", "7789"));

// A code no controller the driver programs answers: register 0, then the command-set reads
// (RDDID, then D3h), and then nothing the driver would not have sent before: no command, no
// register write.
class UnknownController : public BoardTest, public ::testing::WithParamInterface<const char*> {
protected:
    UnknownController() : BoardTest(controller(GetParam())) {}
};

TEST_P(UnknownController, GetsTheCommandSetReadsAfterRegisterZeroAndNothingElse) {
    const unsigned short answered = static_cast<unsigned short>(std::stoul(GetParam(), nullptr, 16));
    start_log();
    bring_up();
    EXPECT_EQ(DeviceCode, answered) << "the code read stays";
    std::vector<std::uint16_t> indices;
    for (const LogEntry& e : log()) {
        if (e.kind == LogEntry::Kind::index_write) indices.push_back(e.reg);
        EXPECT_NE(e.kind, LogEntry::Kind::register_write) << "register " << std::hex << e.reg;
    }
    std::vector<std::uint16_t> expected(TFTLCD_IDENTIFICATION_READS, 0x00);
    expected.push_back(0x04);
    expected.push_back(0xD3);
    EXPECT_EQ(indices, expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, UnknownController, ::testing::Values("9919", "1234", "0000"));

}  // namespace
