// The MCU models and the panel on one board: register writes become bus pins, the
// controller's answer comes back as pin levels, and set-up orderings are judged by the
// panel's fault checks.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim/board/machine.h"

namespace {

using sim::Board;
using sim::Machine;
using sim::panel::ControllerChoice;
using sim::panel::Fault;
using sim::panel::LogEntry;

ControllerChoice choice(const char* name) {
    ControllerChoice c;
    EXPECT_TRUE(ControllerChoice::parse(name, c)) << name;
    return c;
}

std::uint64_t fault_count(const Machine& m, Fault::Kind kind) {
    for (const Fault& f : m.panel().faults()) {
        if (f.kind == kind) return f.count;
    }
    return 0;
}

// ---- SAM7X: data on PIOB, CS/RS/WR/RD on PA26-PA29 ----

namespace sam7x {
constexpr std::uint32_t PIOA = 0xFFFFF400u, PIOB = 0xFFFFF600u;
constexpr std::uint32_t PER = 0x00, OER = 0x10, ODR = 0x14, SODR = 0x30, CODR = 0x34, PDSR = 0x3C;
constexpr std::uint32_t PUDR = 0x60, PUER = 0x64;
constexpr std::uint32_t PMC_PCER = 0xFFFFFC10u;
constexpr std::uint32_t CS = 1u << 26, RS = 1u << 27, WR = 1u << 28, RD = 1u << 29;
constexpr std::uint32_t kControl = CS | RS | WR | RD;
constexpr std::uint32_t kData = 0xFFFFu;

void data_port_setup(Machine& m) {
    m.write32(PMC_PCER, 1u << 3);
    m.write32(PIOB + PER, kData);
    m.write32(PIOB + OER, kData);
    m.write32(PIOB + PUER, kData);
    m.write32(PIOA + PER, kControl);
}

void send(Machine& m, std::uint16_t value) {
    m.write32(PIOB + OER, kData);
    m.write32(PIOB + SODR, value);
    m.write32(PIOB + CODR, ~std::uint32_t{value} & kData);
}

void strobe_write(Machine& m, std::uint32_t rs_register, std::uint16_t value) {
    m.write32(PIOA + rs_register, RS);
    m.write32(PIOA + SODR, RD);
    send(m, value);
    m.write32(PIOA + CODR, WR);
    m.write32(PIOA + SODR, WR);
}

std::uint16_t read_register(Machine& m, std::uint8_t reg) {
    m.write32(PIOA + CODR, CS);
    strobe_write(m, CODR, reg);
    m.write32(PIOA + SODR, RS);
    m.write32(PIOA + SODR, WR);
    m.write32(PIOA + CODR, RD);
    m.write32(PIOB + ODR, kData);
    const auto value = static_cast<std::uint16_t>(m.read32(PIOB + PDSR) & kData);
    m.write32(PIOA + SODR, RD);
    m.write32(PIOA + SODR, CS);
    return value;
}
}  // namespace sam7x

TEST(BusPinsTest, ControlOutputsEnabledWithLowLatchesStartAReadAgainstDrivenDataLines) {
    using namespace sam7x;
    Machine m(Board::sam7x, choice("9325"));
    data_port_setup(m);
    m.write32(PIOA + OER, kControl);  // latches still 0: CS and RD fall with the data driven
    m.write32(PIOA + PUDR, kControl);
    m.write32(PIOA + SODR, CS | RD);
    EXPECT_EQ(fault_count(m, Fault::Kind::contention), 1u);
}

TEST(BusPinsTest, RaisingCsAndRdBeforeEnablingControlOutputsKeepsTheBusQuiet) {
    using namespace sam7x;
    Machine m(Board::sam7x, choice("9325"));
    data_port_setup(m);
    m.write32(PIOA + SODR, CS | RD);
    m.write32(PIOA + OER, kControl);
    m.write32(PIOA + PUDR, kControl);
    EXPECT_TRUE(m.panel().faults().empty());
    EXPECT_EQ(m.panel().counters().reads, 0u);
    // The first transaction starts with RS and WR still low; its WR edge is a valid index.
    EXPECT_EQ(read_register(m, 0x00), 0x9325);
    EXPECT_TRUE(m.panel().faults().empty());
    EXPECT_EQ(m.panel().counters().index_writes, 1u);
}

TEST(BusPinsTest, Sam7xReadReturnsTheCodeOrThePullUps) {
    using namespace sam7x;
    struct Case {
        const char* controller;
        std::uint16_t expected;
    };
    for (const Case& c : {Case{"9325", 0x9325}, Case{"8989", 0x8989}, Case{"0000", 0x0000}, Case{"none", 0xFFFF}}) {
        Machine m(Board::sam7x, choice(c.controller));
        data_port_setup(m);
        m.write32(PIOA + SODR, CS | RD);
        m.write32(PIOA + OER, kControl);
        EXPECT_EQ(read_register(m, 0x00), c.expected) << c.controller;
        // Released after RD rises: the lines float back to the pull-ups.
        EXPECT_EQ(m.read32(PIOB + PDSR) & kData, 0xFFFFu) << c.controller;
        EXPECT_TRUE(m.panel().faults().empty()) << c.controller;
    }
}

// The machine's strobe count: every WR and RD rising edge the MCU makes, to any controller
// or none, and the alarm at the first one past its limit.
TEST(BusPinsTest, StrobesAreCountedForAnyControllerAndTheAlarmRingsOncePastItsLimit) {
    using namespace sam7x;
    for (const char* controller : {"9325", "none"}) {
        Machine m(Board::sam7x, choice(controller));
        data_port_setup(m);
        m.write32(PIOA + SODR, CS | RD);
        m.write32(PIOA + OER, kControl);
        EXPECT_EQ(m.strobes(), 0u) << controller << ": raising CS and RD as outputs ends no strobe";
        (void)read_register(m, 0x00);  // one WR strobe, one RD strobe
        EXPECT_EQ(m.strobes(), 2u) << controller;

        int rings = 0;
        std::uint64_t rang_at = 0;
        m.set_strobe_alarm(m.strobes() + 3, [&] {
            ++rings;
            rang_at = m.strobes();
        });
        m.write32(PIOA + CODR, CS);
        for (int i = 0; i < 5; ++i) strobe_write(m, SODR, static_cast<std::uint16_t>(i));
        EXPECT_EQ(rings, 1) << controller;
        EXPECT_EQ(rang_at, 6u) << controller << ": at the fourth strobe after the limit was set";
        EXPECT_EQ(m.strobes(), 7u) << controller;

        // An alarm that throws cuts the run at the strobe; a cleared one never rings.
        m.set_strobe_alarm(m.strobes(), [] { throw 42; });
        EXPECT_THROW(strobe_write(m, SODR, 1), int) << controller;
        m.set_strobe_alarm(m.strobes(), [&] { ++rings; });
        m.clear_strobe_alarm();
        strobe_write(m, SODR, 2);
        EXPECT_EQ(rings, 1) << controller;
        EXPECT_EQ(m.strobes(), 9u) << controller;

        m.reset_to_power_on(choice(controller));
        EXPECT_EQ(m.strobes(), 0u) << controller;
    }
}

TEST(BusPinsTest, AResetMachineBehavesAsAFreshOne) {
    using namespace sam7x;
    // A run that leaves the ports set up, the clock moved on, the panel programmed and the
    // bus mid-transaction (CS and WR low).
    const auto leave_marks = [](Machine& m) {
        m.panel().set_logging(true);
        data_port_setup(m);
        m.write32(PIOA + SODR, CS | RD);
        m.write32(PIOA + OER, kControl);
        (void)read_register(m, 0x00);
        m.write32(PIOA + CODR, CS);
        strobe_write(m, CODR, 0x60);
        strobe_write(m, SODR, 0x2700);
        m.write32(PIOA + CODR, WR);
    };
    const auto expect_same = [](Machine& got, Machine& want) {
        EXPECT_EQ(got.clock().cycles(), want.clock().cycles());
        EXPECT_EQ(got.clock().hz(), want.clock().hz());
        EXPECT_EQ(got.read32(PIOA + PDSR), want.read32(PIOA + PDSR));
        EXPECT_EQ(got.read32(PIOB + PDSR), want.read32(PIOB + PDSR));
        const sim::panel::BusPins &a = got.bus_pins(), &b = want.bus_pins();
        EXPECT_TRUE(a.cs == b.cs && a.rs == b.rs && a.wr == b.wr && a.rd == b.rd && a.rst == b.rst &&
                    a.data == b.data && a.mcu_drive_mask == b.mcu_drive_mask);
        EXPECT_EQ(got.panel().controller().name(), want.panel().controller().name());
        EXPECT_EQ(got.panel().register_value(0x60), want.panel().register_value(0x60));
        EXPECT_EQ(got.panel().log().size(), want.panel().log().size());
        EXPECT_EQ(got.panel().faults().size(), want.panel().faults().size());
    };
    Machine used(Board::sam7x, choice("9325"));
    leave_marks(used);
    ASSERT_EQ(used.panel().register_value(0x60), 0x2700);
    used.reset_to_power_on(choice("8989"));
    Machine fresh(Board::sam7x, choice("8989"));
    expect_same(used, fresh);
    EXPECT_EQ(used.panel().register_value(0x60), 0);
    leave_marks(used);
    leave_marks(fresh);
    expect_same(used, fresh);
}

// ---- LPC17xx: D0-D7 on P0.4-P0.11, D8-D15 on P0.15-P0.22, control and RST on port 2 ----

namespace lpc {
constexpr std::uint32_t P0 = 0x2009C000u, P2 = 0x2009C040u;
constexpr std::uint32_t FIODIR = 0x00, FIOPIN = 0x14, FIOSET = 0x18, FIOCLR = 0x1C;
constexpr std::uint32_t CS = 1u << 8, RS = 1u << 9, WR = 1u << 10, RD = 1u << 11, RST = 1u << 13;
constexpr std::uint32_t kHigh = 0xFFu << 15, kLow = 0xFFu << 4;

void setup(Machine& m) {
    m.write32(P0 + FIODIR, m.read32(P0 + FIODIR) | kHigh);
    m.write32(P0 + FIODIR, m.read32(P0 + FIODIR) | kLow);
    m.write32(P2 + FIODIR, m.read32(P2 + FIODIR) | CS | RS | WR | RD | RST);
    m.write32(P2 + FIOSET, CS | RS | WR | RD | RST);
    m.write32(P2 + FIOCLR, RST);
    m.write32(P2 + FIOSET, RST);
}

void send(Machine& m, std::uint16_t value) {
    m.write32(P0 + FIODIR, m.read32(P0 + FIODIR) | kHigh | kLow);
    m.write32(P0 + FIOCLR, kHigh);
    m.write32(P0 + FIOSET, std::uint32_t{value} >> 8 << 15);
    m.write32(P0 + FIOCLR, kLow);
    m.write32(P0 + FIOSET, (std::uint32_t{value} & 0xFFu) << 4);
}

std::uint16_t read_register(Machine& m, std::uint8_t reg) {
    m.write32(P2 + FIOCLR, CS);
    m.write32(P2 + FIOCLR, RS);
    m.write32(P2 + FIOSET, RD);
    send(m, reg);
    m.write32(P2 + FIOCLR, WR);
    m.write32(P2 + FIOSET, WR);
    m.write32(P2 + FIOSET, RS);
    m.write32(P2 + FIOCLR, RD);
    m.write32(P0 + FIODIR, m.read32(P0 + FIODIR) & ~kHigh);
    m.write32(P0 + FIODIR, m.read32(P0 + FIODIR) & ~kLow);
    const std::uint32_t levels = m.read32(P0 + FIOPIN);
    m.write32(P2 + FIOSET, RD);
    m.write32(P2 + FIOSET, CS);
    return static_cast<std::uint16_t>(((levels & kHigh) >> 15) << 8 | (levels & kLow) >> 4);
}
}  // namespace lpc

TEST(BusPinsTest, LpcSetUpPulsesResetAndReadsTheCodeOverBothLanes) {
    struct Case {
        const char* controller;
        std::uint16_t expected;
    };
    for (const Case& c : {Case{"9325", 0x9325}, Case{"8999", 0x8999}, Case{"none", 0xFFFF}}) {
        Machine m(Board::lpc17xx, choice(c.controller));
        m.panel().set_logging(true);
        lpc::setup(m);
        EXPECT_EQ(lpc::read_register(m, 0x00), c.expected) << c.controller;
        EXPECT_TRUE(m.panel().faults().empty()) << c.controller;
        if (m.panel().controller().kind != sim::panel::ControllerKind::none) {
            ASSERT_FALSE(m.panel().log().empty());
            // Making the control pins outputs with their latches at 0 pulls RST low: the
            // log opens with a reset.
            EXPECT_EQ(m.panel().log().front().kind, LogEntry::Kind::reset) << c.controller;
        }
    }
}

TEST(BusPinsTest, LpcDataLanesCarryTheWrittenValue) {
    Machine m(Board::lpc17xx, choice("9325"));
    m.panel().set_logging(true);
    lpc::setup(m);
    m.write32(lpc::P2 + lpc::FIOCLR, lpc::CS);
    lpc::send(m, 0x0060);
    m.write32(lpc::P2 + lpc::FIOCLR, lpc::RS);
    m.write32(lpc::P2 + lpc::FIOCLR, lpc::WR);
    m.write32(lpc::P2 + lpc::FIOSET, lpc::WR);
    m.write32(lpc::P2 + lpc::FIOSET, lpc::RS);
    lpc::send(m, 0x9325);
    m.write32(lpc::P2 + lpc::FIOCLR, lpc::WR);
    m.write32(lpc::P2 + lpc::FIOSET, lpc::WR);
    m.write32(lpc::P2 + lpc::FIOSET, lpc::CS);
    EXPECT_EQ(m.panel().register_value(0x60), 0x9325);
    EXPECT_TRUE(m.panel().faults().empty());
}

}  // namespace
