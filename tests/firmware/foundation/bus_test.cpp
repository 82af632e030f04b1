// The bus transactions as the panel sees them, and the board's pin handling.
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/board_fixture.h"

namespace {

using sim::panel::LogEntry;
using testing_support::BoardTest;

#if defined(family_AT91SAM7X)
constexpr int kDataPort = 1;  // PIOB
constexpr std::uint32_t kDataPins = 0xFFFFu;
#else
constexpr int kDataPort = 0;
constexpr std::uint32_t kDataPins = 0xFFu << 4 | 0xFFu << 15;
#endif

class Bus : public BoardTest {};

TEST_F(Bus, IndexWriteDrivesTheHighDataLinesLow) {
    bring_up();
    start_log();
    LCD_CS(0);
    wr_dat(0xFFFF);  // leave every data line high
    wr_cmd(0x22);
    LCD_CS(1);
    ASSERT_GE(log().size(), 2u);
    EXPECT_EQ(log().back().kind, LogEntry::Kind::index_write);
    EXPECT_EQ(log().back().value, 0x0022);
}

TEST_F(Bus, RegisterReadSendsTheLowByteAsIndex) {
    bring_up();
    start_log();
    const unsigned short code = rd_reg(0x0100);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].kind, LogEntry::Kind::index_write);
    EXPECT_EQ(log()[0].value, 0x0000);
    EXPECT_EQ(log()[1].kind, LogEntry::Kind::register_read);
    EXPECT_EQ(code, 0x9325);
    EXPECT_TRUE(machine().bus_pins().cs) << "a register read ends with CS high";
}

TEST_F(Bus, DataOnlyWriteRightAfterAnIndexStrobesAsAnIndex) {
    bring_up();
    start_log();
    LCD_CS(0);
    wr_cmd(0x22);
    wr_dat_only(0x0050);
    LCD_CS(1);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[1].kind, LogEntry::Kind::index_write);
    EXPECT_EQ(log()[1].value, 0x0050);
}

TEST_F(Bus, WriteAfterReadMakesTheDataLinesOutputsBeforeDrivingThem) {
    bring_up();
    rd_reg(0x00);
    const sim::mcu::PortState before = machine().mcu().port(kDataPort);
    ASSERT_EQ(before.output_enable & kDataPins, 0u) << "a read leaves the data lines as inputs";
    struct Event {
        std::uint32_t output_enable, latch;
    };
    std::vector<Event> events;
    {
        const auto recording = machine().on_bus.add([&](const sim::panel::BusPins&, std::uint64_t) {
            const sim::mcu::PortState& p = machine().mcu().port(kDataPort);
            events.push_back({p.output_enable & kDataPins, p.latch & kDataPins});
        });
        LCD_CS(0);
        wr_dat(static_cast<unsigned short>(~before.latch));
        LCD_CS(1);
    }
    bool latch_changed = false;
    for (const Event& e : events) {
        if (e.latch != (before.latch & kDataPins)) {
            latch_changed = true;
            EXPECT_EQ(e.output_enable, kDataPins) << "data changed before all lines were outputs";
            break;
        }
    }
    EXPECT_TRUE(latch_changed);
}

TEST_F(Bus, BringUpShowsNoElectricalFault) {
    bring_up();
    LCD_Clear(0x1234);
    (void)tftlcd_read_pixel(3, 4);
    for (const sim::panel::Fault& f : panel().faults()) {
        EXPECT_GE(static_cast<int>(f.kind), static_cast<int>(sim::panel::Fault::Kind::address_outside_window))
            << "electrical fault: " << f.detail;
    }
}

#if defined(family_lpc17xx)
TEST_F(Bus, LpcLanesCarryTheHighByteOnP0_15AndTheLowByteOnP0_4) {
    bring_up();
    lcd_send(0x9325);
    const sim::mcu::PortState& p = machine().mcu().port(0);
    EXPECT_EQ((p.latch >> 15) & 0xFFu, 0x93u);
    EXPECT_EQ((p.latch >> 4) & 0xFFu, 0x25u);
    EXPECT_EQ(p.latch & ~kDataPins, 0u) << "no other pin of port 0 changes";
    EXPECT_EQ(rd_reg(0x00), 0x9325) << "and the read path assembles the same lanes";
}
#endif

// ---- timebase ----

class Timebase : public BoardTest {};

TEST_F(Timebase, CountDownLoopsMakeTheirPassCounts) {
    struct Case {
        const char* call;
        std::function<void()> run;
        std::uint64_t passes;
    };
    const Case cases[] = {
        {"delay(5)", [] { delay(5); }, 1310720},
        {"delay(8)", [] { delay(8); }, 2097152},
        {"delay(0)", [] { delay(0); }, 0},
        {"wait_delay(50)", [] { wait_delay(50); }, 50},
        {"wait_delay(0)", [] { wait_delay(0); }, 0},
#if defined(family_AT91SAM7X)
        {"delay_ms(0)", [] { delay_ms(0); }, 3686},
        {"delay_ms(1)", [] { delay_ms(1); }, 3686},
        {"delay_ms(3)", [] { delay_ms(3); }, 3 * 3686},
#endif
    };
    for (const Case& c : cases) {
        const std::uint64_t before = machine().busy_passes();
        c.run();
        EXPECT_EQ(machine().busy_passes() - before, c.passes) << c.call;
    }
}

// The host makes the count-down pauses at once; the firmware's own loops (run here through
// their real names) must give the same passes and the same clock.
extern "C" {
void __real_delay(int cnt);
void __real_wait_delay(int count);
}

TEST_F(Timebase, PausesMadeAtOnceMatchTheFirmwaresLoops) {
    struct Case {
        const char* call;
        std::function<void()> batched;
        std::function<void()> looped;
    };
    const Case cases[] = {
        {"delay(3)", [] { delay(3); }, [] { __real_delay(3); }},
        {"delay(0)", [] { delay(0); }, [] { __real_delay(0); }},
        {"wait_delay(37)", [] { wait_delay(37); }, [] { __real_wait_delay(37); }},
        {"wait_delay(-4)", [] { wait_delay(-4); }, [] { __real_wait_delay(-4); }},
    };
    for (const Case& c : cases) {
        const std::uint64_t passes = machine().busy_passes();
        const std::uint64_t cycles = machine().clock().cycles();
        c.batched();
        const std::uint64_t batched_passes = machine().busy_passes() - passes;
        const std::uint64_t batched_cycles = machine().clock().cycles() - cycles;
        c.looped();
        EXPECT_EQ(machine().busy_passes() - passes - batched_passes, batched_passes) << c.call;
        EXPECT_EQ(machine().clock().cycles() - cycles - batched_cycles, batched_cycles) << c.call;
    }
}

#if defined(family_AT91SAM7X)
TEST_F(Timebase, MillisecondDelayLeavesItsCountersAsTheLoopDoes) {
    delay_ms(2);
    EXPECT_EQ(x, 3686u);
    EXPECT_EQ(y, 0u);
    EXPECT_EQ(crystal, 18432000u);
}
#else
TEST_F(Timebase, MillisecondDelayCountsSysTickMicroseconds) {
    host_platform_startup();
    Delay_init();
    EXPECT_EQ(SystemCoreClock, 100000000u);
    struct Case {
        unsigned long ms;
        std::uint64_t micros;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1000}, Case{5, 5000}}) {
        const std::uint64_t start = machine().clock().nanoseconds();
        delay_ms(c.ms);
        const std::uint64_t elapsed_us = (machine().clock().nanoseconds() - start) / 1000;
        // A flag left set by an earlier wrap ends the first tick at once.
        EXPECT_LE(elapsed_us, c.micros + 1) << "delay_ms(" << c.ms << ")";
        EXPECT_GE(elapsed_us + 1, c.micros) << "delay_ms(" << c.ms << ")";
    }
}

extern "C" void __real_delay_ms(unsigned long ms);

// The host makes delay_ms's SysTick waits at once; the firmware's loop, on a second board
// brought to the same state, must end at the same cycle with SysTick in the same state.
TEST_F(Timebase, MillisecondDelayMadeAtOnceMatchesTheFirmwaresLoop) {
    struct Case {
        const char* what;
        bool pll;                 // the start-up's 100 MHz, else the 4 MHz RC: 4-cycle periods
        std::uint64_t offset;     // cycles between Delay_init and the call
        unsigned long ms;
    };
    const Case cases[] = {
        {"right after Delay_init", true, 0, 3},
        {"a wrap already flagged", true, 250, 2},
        {"in the middle of a period", true, 37, 1},
        {"no wait", true, 11, 0},
        {"the 32-bit product wraps to 704 ticks", true, 5, 4294968ul},
        {"periods shorter than a register read", false, 3, 2},
    };
    struct End {
        std::uint64_t cycles;
        std::uint32_t val, ctrl;
    };
    auto run = [](const Case& c, bool batched) {
        sim::Machine m(sim::Board::lpc17xx, testing_support::controller("9325"));
        sim::CurrentMachine current(m);
        if (c.pll) host_platform_startup();
        Delay_init();
        m.clock().advance(c.offset);
        const std::uint64_t start = m.clock().cycles();
        if (batched) {
            delay_ms(c.ms);
        } else {
            __real_delay_ms(c.ms);
        }
        End end{m.clock().cycles() - start, 0, 0};
        m.clock().advance(7);  // then the counter as a later read finds it
        EXPECT_EQ(m.read(0xE000E018u, 4, end.val), sim::mcu::Access::ok);
        EXPECT_EQ(m.read(0xE000E010u, 4, end.ctrl), sim::mcu::Access::ok);
        return end;
    };
    for (const Case& c : cases) {
        const End batched = run(c, true), looped = run(c, false);
        EXPECT_EQ(batched.cycles, looped.cycles) << c.what;
        EXPECT_EQ(batched.val, looped.val) << c.what;
        EXPECT_EQ(batched.ctrl, looped.ctrl) << c.what;
    }
}
#endif

}  // namespace
