// Identification, the initialisation sequences, cursor, window and clear, as the panel
// sees them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/host/demo_runner.h"
#include "tests/support/board_fixture.h"

namespace {

using sim::panel::LogEntry;
using testing_support::BoardTest;
using testing_support::controller;

// The sequences as the controllers' bring-up lists them: "reg=value" or "P<n>" (a pause
// of delay(n)).
const char* const kSequence9325 =
    "E7=0010 00=0001 01=0100 02=0700 03=1030 04=0000 08=0207 09=0000 0A=0000 0C=0001 0D=0000 0F=0000 "
    "10=0000 11=0007 12=0000 13=0000 P5 10=1590 11=0227 P5 12=009C P5 13=1900 29=0023 2B=000E P5 "
    "20=0000 21=013F P5 30=0007 31=0707 32=0006 35=0704 36=1F04 37=0004 38=0000 39=0706 3C=0701 "
    "3D=000F P5 50=0000 51=00EF 52=0000 53=013F 60=A700 61=0001 6A=0000 80=0000 81=0000 82=0000 "
    "83=0000 84=0000 85=0000 90=0010 92=0000 93=0003 95=0110 97=0000 98=0000 07=0133 20=0000 21=013F";
const char* const kSequence9320 =
    "00=0000 01=0100 02=0700 03=1030 04=0000 08=0202 09=0000 0A=0000 0C=0001 0D=0000 0F=0000 P5 "
    "07=0101 P5 10=10C0 11=0007 12=0110 13=0B00 29=0000 2B=4010 50=0000 51=00EF 52=0000 53=013F "
    "60=2700 61=0001 6A=0000 80=0000 81=0000 82=0000 83=0000 84=0000 85=0000 90=0010 92=0000 "
    "93=0001 95=0110 97=0000 98=0000 07=0173";
const char* const kSequence8999 =
    "00=0001 01=3B3F 02=0600 0C=0007 0D=0006 0E=3200 1E=00BB 03=6A64 0F=0000 44=EF00 45=0000 "
    "46=013F 30=0000 31=0706 32=0206 33=0300 34=0002 35=0000 36=0707 37=0200 3A=0908 3B=0F0D "
    "28=0006 2F=12EB 26=7000 20=B0E3 27=0044 2E=7E45 10=0000 P8 11=6870 07=0033";
const char* const kSequence8989 =
    "07=0021 00=0001 07=0023 10=0000 P5 07=0033 11=6070 02=0600 03=0804 0C=0000 0D=0808 0E=2900 "
    "1E=00B8 01=2B3F 10=0000 05=0000 06=0000 16=EF1C 17=0003 07=0233 0B=01C0 0F=0000 41=0000 "
    "42=0000 48=0000 49=013F 4A=0000 4B=0000 44=EF00 45=0000 46=013F 30=0707 31=0204 32=0204 "
    "33=0502 34=0507 35=0204 36=0204 37=0502 3A=0302 3B=0302 23=0000 24=0000 25=8000 4F=0000 "
    "4E=0000";

struct Expected {
    std::uint16_t reg, value;
    int pause_before;  // delay(n) between the previous write and this one, 0 if none
};

std::vector<Expected> parse(const char* text) {
    std::vector<Expected> out;
    std::istringstream in(text);
    std::string item;
    int pause = 0;
    while (in >> item) {
        if (item[0] == 'P') {
            pause = std::stoi(item.substr(1));
            continue;
        }
        const auto eq = item.find('=');
        out.push_back({static_cast<std::uint16_t>(std::stoul(item.substr(0, eq), nullptr, 16)),
                       static_cast<std::uint16_t>(std::stoul(item.substr(eq + 1), nullptr, 16)), pause});
        pause = 0;
    }
    return out;
}

struct SequenceCase {
    const char* code;
    const char* sequence;  // nullptr: no sequence
};

class Initialisation : public BoardTest, public ::testing::WithParamInterface<SequenceCase> {
protected:
    Initialisation() : BoardTest(controller(GetParam().code)) {}
};

TEST_P(Initialisation, WritesTheControllersSequenceInOrderWithItsPauses) {
    start_log();
    bring_up();
    // Everything after the last identification read is the sequence.
    size_t first = 0;
    for (size_t i = 0; i < log().size(); ++i)
        if (log()[i].kind == LogEntry::Kind::register_read) first = i + 1;
    std::vector<const LogEntry*> writes;
    for (size_t i = first; i < log().size(); ++i)
        if (log()[i].kind == LogEntry::Kind::register_write) writes.push_back(&log()[i]);

    const std::vector<Expected> expected = GetParam().sequence ? parse(GetParam().sequence) : std::vector<Expected>{};
    ASSERT_EQ(writes.size(), expected.size());
    const std::uint64_t pass_cycles = sim::host_costs(host_board()).busy_pass;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(writes[i]->reg, expected[i].reg) << "entry " << i;
        EXPECT_EQ(writes[i]->value, expected[i].value) << "entry " << i << " register " << std::hex << expected[i].reg;
        if (i == 0) continue;
        const std::uint64_t gap = writes[i]->cycle - writes[i - 1]->cycle;
        const std::uint64_t pause = pass_cycles * (std::uint64_t(expected[i].pause_before) << 18);
        EXPECT_GE(gap, pause) << "entry " << i;
        EXPECT_LT(gap, pause + 20000) << "entry " << i << ": unexpected pause";
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, Initialisation,
                         ::testing::Values(SequenceCase{"9325", kSequence9325}, SequenceCase{"9328", kSequence9325},
                                           SequenceCase{"9320", kSequence9320}, SequenceCase{"9300", kSequence9320},
                                           SequenceCase{"8999", kSequence8999}, SequenceCase{"8989", kSequence8989},
                                           SequenceCase{"9919", nullptr}, SequenceCase{"0000", nullptr},
                                           SequenceCase{"ffff", nullptr}, SequenceCase{"none", nullptr}),
                         [](const auto& info) { return std::string("code_") + info.param.code; });

struct IdCase {
    const char* controller;
    unsigned short device_code;
};

class Identification : public BoardTest, public ::testing::WithParamInterface<IdCase> {
protected:
    Identification() : BoardTest(controller(GetParam().controller)) {}
};

TEST_P(Identification, StoresTheCodeRead) {
    start_log();
    bring_up();
    EXPECT_EQ(DeviceCode, GetParam().device_code);
    int reads = 0;
    for (const LogEntry& e : log()) reads += e.kind == LogEntry::Kind::register_read;
    // Register 0 first; where it names no controller the driver programs, the command-set
    // identification reads follow (RDDID, then the ILI9341's D3h: a dummy and three bytes
    // each), until one answers.
    const std::string name = GetParam().controller;
    const int command_set_reads = name == "7789" ? 4 : name == "9341" ? 8 : controller_programmed(GetParam().device_code) ? 0 : 8;
    const int expected_reads = name == "none" ? 0 : TFTLCD_IDENTIFICATION_READS + command_set_reads;
    EXPECT_EQ(reads, expected_reads) << "reads the controller answered";
}

INSTANTIATE_TEST_SUITE_P(Codes, Identification,
                         ::testing::Values(IdCase{"9325", 0x9325}, IdCase{"9328", 0x9328}, IdCase{"9320", 0x9320},
                                           IdCase{"9300", 0x9300}, IdCase{"8989", 0x8989}, IdCase{"8999", 0x8999},
                                           IdCase{"9919", 0x9919}, IdCase{"0000", 0x0000}, IdCase{"none", 0xFFFF},
                                           IdCase{"9341", 0x9341}, IdCase{"7789", 0x7789}),
                         [](const auto& info) { return std::string("code_") + info.param.controller; });

#if defined(family_lpc17xx)
TEST_F(BoardTest, SecondIdentificationReadDecides) {
    // The controller is not awake for the first read: its lines float to the pull-ups.
    int reads_seen = 0;
    {
        const auto floating = machine().on_bus.add([&](const sim::panel::BusPins& pins, std::uint64_t) {
            if (!pins.cs && !pins.rd && pins.rst && reads_seen == 0)
                machine().mcu().set_external(0, 0xFFu << 4 | 0xFFu << 15, 0xFFFFFFFFu);
            if (pins.rd && reads_seen == 0 && panel().counters().reads == 1) reads_seen = 1;
        });
        start_log();
        bring_up();
    }
    EXPECT_EQ(DeviceCode, 0x9325);
    EXPECT_EQ(register_writes().size(), parse(kSequence9325).size()) << "the 0x9325 sequence ran";
}
#endif

struct CursorCase {
    const char* code;
    std::uint16_t x_register, y_register;
};

class Cursor : public BoardTest, public ::testing::WithParamInterface<CursorCase> {
protected:
    Cursor() : BoardTest(controller(GetParam().code)) {}
};

TEST_P(Cursor, WritesTheAddressRegistersOfTheController) {
    bring_up();
    start_log();
    LCD_SetCursor(10, 300);
    const auto writes = register_writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], std::make_pair(GetParam().x_register, std::uint16_t{10}));
    EXPECT_EQ(writes[1], std::make_pair(GetParam().y_register, std::uint16_t{300}));
    EXPECT_TRUE(machine().bus_pins().cs);
}

INSTANTIATE_TEST_SUITE_P(Codes, Cursor,
                         ::testing::Values(CursorCase{"9325", 0x20, 0x21}, CursorCase{"9320", 0x20, 0x21},
                                           CursorCase{"8989", 0x4E, 0x4F}, CursorCase{"8999", 0x4E, 0x4F},
                                           CursorCase{"9919", 0x4E, 0x4F}, CursorCase{"0000", 0x20, 0x21}),
                         [](const auto& info) { return std::string("code_") + info.param.code; });

class Clear : public BoardTest {};

TEST_F(Clear, IsOneWindowedBurstOverTheWholeGram) {
    bring_up();
    paint_gram(0x0000);
    start_log();
    LCD_Clear(0x1234);
    ASSERT_EQ(log().size(), 4u * 2 + 2 * 2 + 1 + 76800);
    const auto writes = register_writes();
    const std::vector<std::pair<std::uint16_t, std::uint16_t>> setup = {
        {0x50, 0}, {0x51, 0xEF}, {0x52, 0}, {0x53, 0x13F}, {0x20, 0}, {0x21, 0}};
    EXPECT_EQ(writes, setup);
    int index_writes_of_gram = 0;
    for (const LogEntry& e : log()) index_writes_of_gram += e.kind == LogEntry::Kind::index_write && e.value == 0x22;
    EXPECT_EQ(index_writes_of_gram, 1);
    EXPECT_EQ(panel().counters().pixel_writes, 76800u);
    EXPECT_EQ(screen_pixels_not(0x1234), 0);
    // The pixels go along X first, line by line: cell order is the address order.
    const auto cells = gram_writes();
    EXPECT_EQ(cells.front(), (testing_support::GramPoint{0, 0}));
    EXPECT_EQ(cells[239], (testing_support::GramPoint{239, 0}));
    EXPECT_EQ(cells[240], (testing_support::GramPoint{0, 1}));
    EXPECT_EQ(cells.back(), (testing_support::GramPoint{239, 319}));
    EXPECT_TRUE(machine().bus_pins().cs);
}

}  // namespace
