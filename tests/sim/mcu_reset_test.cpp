// Both MCU models reset in place: after it, and after the same accesses again, a model
// answers every register of every region as one built anew does, and shows the same pins.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/mcu/mcu.h"

namespace {

using sim::mcu::Access;
using sim::mcu::Mcu;

struct Step {
    enum Kind { write, read, external, wait } kind;
    std::uint32_t address;  // the port for `external`
    std::uint32_t value;    // the mask for `external`, the cycles for `wait`
    std::uint32_t level = 0;
    unsigned size = 4;
};

void run(Mcu& mcu, sim::Clock& clock, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        std::uint32_t value = 0;
        switch (step.kind) {
            case Step::write: EXPECT_EQ(mcu.write(step.address, step.size, step.value), Access::ok) << std::hex << step.address; break;
            case Step::read: EXPECT_EQ(mcu.read(step.address, step.size, value), Access::ok) << std::hex << step.address; break;
            case Step::external: mcu.set_external(static_cast<int>(step.address), step.value, step.level); break;
            case Step::wait: clock.advance(step.value); break;
        }
    }
}

// Every word of every region, the access result included, then the ports and the clock
// figures. Reads with side effects (a PDSR sample, SysTick's COUNTFLAG) act on both alike.
void expect_same(Mcu& got, Mcu& want, const std::string& when) {
    ASSERT_EQ(got.region_count(), want.region_count());
    for (int r = 0; r < got.region_count(); ++r) {
        const Mcu::Region region = got.region(r);
        for (std::uint32_t offset = 0; offset < region.size; offset += 4) {
            std::uint32_t a = 0, b = 0;
            const Access access_a = got.read(region.base + offset, 4, a);
            const Access access_b = want.read(region.base + offset, 4, b);
            EXPECT_EQ(access_a, access_b) << when << ": " << region.name << " +0x" << std::hex << offset;
            EXPECT_EQ(a, b) << when << ": " << region.name << " +0x" << std::hex << offset;
        }
    }
    for (int p = 0; p < got.port_count(); ++p) {
        const sim::mcu::PortState &a = got.port(p), &b = want.port(p);
        EXPECT_TRUE(a.output_enable == b.output_enable && a.latch == b.latch && a.pull_up == b.pull_up &&
                    a.external_mask == b.external_mask && a.external_level == b.external_level)
            << when << ": port " << p;
    }
    EXPECT_EQ(got.core_clock_hz(), want.core_clock_hz()) << when;
    EXPECT_EQ(got.flash_wait_states(), want.flash_wait_states()) << when;
    EXPECT_EQ(got.flash_access_cycles(), want.flash_access_cycles()) << when;
}

struct Case {
    const char* name;
    std::function<std::unique_ptr<Mcu>(sim::Clock&)> make;
    std::uint32_t hz;
    std::uint32_t mark;       // a register the steps change
    std::vector<Step> steps;  // leave marks in every part of the model
};

std::vector<Case> cases() {
    constexpr std::uint32_t PIOA = 0xFFFFF400u, PIOB = 0xFFFFF600u;
    constexpr std::uint32_t PMC = 0xFFFFFC00u, WDT_MR = 0xFFFFFD44u, RSTC_MR = 0xFFFFFD08u, MC_FMR = 0xFFFFFF60u;
    constexpr std::uint32_t P0 = 0x2009C000u, P2 = 0x2009C040u, SYSTICK = 0xE000E010u, SYSCON = 0x400FC000u;
    constexpr std::uint32_t PINCON = 0x4002C000u;
    using S = Step;
    return {
        {"sam7x", [](sim::Clock& c) { return std::make_unique<sim::mcu::Sam7x>(c); }, 32768, PMC + 0x18,
         {
             {S::write, PMC + 0x10, 1u << 2 | 1u << 3},          // PIO clocks on
             {S::write, PMC + 0x20, 0x0601u},                    // oscillator on, OSCOUNT 6
             {S::write, PMC + 0x2C, 0x00490C0Eu},                // PLL, PLLCOUNT 12
             {S::wait, 0, 100},
             {S::write, PMC + 0x30, 0x7u},                       // PLL / 2
             {S::write, PMC + 0x14, 1u << 2},                    // PIOA clock off again
             {S::write, PMC + 0x60, 0x9u},
             {S::write, WDT_MR, 0x8000u},                        // written once: disabled
             {S::write, RSTC_MR, 0xA5000401u},
             {S::write, MC_FMR, 0x0100u},                        // one wait state
             {S::write, PIOA + 0x04, 0x3u},                      // PDR
             {S::write, PIOA + 0x10, 0xF << 26},                 // OER
             {S::write, PIOA + 0x30, 0x5 << 26},                 // SODR
             {S::write, PIOB + 0x10, 0xFFFFu},
             {S::write, PIOB + 0x30, 0x9325u},
             {S::write, PIOB + 0x60, 0xFF0000u},                 // PUDR
             {S::write, PIOB + 0xA0, 0xF0u},                     // OWER
             {S::write, PIOB + 0x38, 0xA5u},                     // ODSR
             {S::write, PIOB + 0x20, 0x3u},
             {S::write, PIOB + 0x40, 0x7u},
             {S::write, PIOB + 0x50, 0x8u},
             {S::write, PIOB + 0x74, 0x10u},                     // BSR
             {S::external, 1, 0xFFFF0000u, 0x12340000u},
             {S::read, PIOB + 0x3C, 0},
             {S::wait, 0, 1000},
         }},
        {"lpc17xx", [](sim::Clock& c) { return std::make_unique<sim::mcu::Lpc17xx>(c); }, 4000000, SYSCON + 0x1A0,
         {
             {S::write, SYSCON + 0x1A0, 0x20u},                  // SCS: oscillator on
             {S::write, SYSCON + 0x10C, 1u},                     // CLKSRCSEL
             {S::write, SYSCON + 0x084, 0x0000000Bu},            // PLL0CFG
             {S::write, SYSCON + 0x080, 1u},                     // PLL0CON enable
             {S::write, SYSCON + 0x08C, 0xAAu},                  // feed
             {S::write, SYSCON + 0x08C, 0x55u},
             {S::write, SYSCON + 0x08C, 0xAAu},                  // a feed left armed
             {S::write, SYSCON + 0x104, 3u},                     // CCLKCFG
             {S::write, SYSCON + 0x000, 0x403Au},                // FLASHCFG
             {S::write, SYSCON + 0x0C4, 0x1u},                   // PCONP
             {S::write, SYSTICK + 0x4, 999u},                    // LOAD
             {S::write, SYSTICK + 0x0, 5u},                      // CTRL: on
             {S::wait, 0, 2500},
             {S::write, PINCON + 0x40, 0xFFFFFFFFu},             // PINMODE0: no pull-ups
             {S::write, PINCON + 0x00, 0x5u},                    // PINSEL0
             {S::write, P0 + 0x00, 0xFFu << 4 | 0xFFu << 15},    // FIODIR
             {S::write, P0 + 0x10, 0x1u},                        // FIOMASK
             {S::write, P0 + 0x18, 0x25u << 4},                  // FIOSET
             {S::write, P2 + 0x00, 0x2F00u},
             {S::write, P2 + 0x18, 0x2F00u},
             {S::write, P2 + 0x1C, 1u << 13},
             {S::write, P2 + 0x15, 0x3u, 0, 1},                  // FIOPIN, byte 1
             {S::write, P2 + 0x02, 0x1u, 0, 2},                  // FIODIR, upper half-word
             {S::external, 0, 0xFFu << 4, 0x5Au << 4},
             {S::wait, 0, 700},
         }},
    };
}

TEST(McuResetTest, AResetModelAnswersEveryRegisterAsAFreshOne) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        sim::Clock used_clock(c.hz), fresh_clock(c.hz);
        const std::unique_ptr<Mcu> used = c.make(used_clock);
        run(*used, used_clock, c.steps);
        // The marks are there to be cleared: a fresh model differs before the reset.
        std::unique_ptr<Mcu> untouched = c.make(fresh_clock);
        std::uint32_t before = 0, fresh = 0;
        ASSERT_EQ(used->read(c.mark, 4, before), Access::ok);
        ASSERT_EQ(untouched->read(c.mark, 4, fresh), Access::ok);
        EXPECT_NE(before, fresh) << "the steps leave a mark";

        used->reset_to_power_on();
        used_clock = sim::Clock(c.hz);
        fresh_clock = sim::Clock(c.hz);
        const std::unique_ptr<Mcu> built = c.make(fresh_clock);
        expect_same(*used, *built, "after the reset");
        // The same accesses again: write-once registers, armed feeds and pending flags start
        // over as on a new chip.
        run(*used, used_clock, c.steps);
        run(*built, fresh_clock, c.steps);
        expect_same(*used, *built, "after the accesses again");
    }
}

// A reset keeps the model's pin listeners: the board wiring that listens is not rebuilt.
TEST(McuResetTest, PinListenersStayAcrossAReset) {
    sim::Clock clock(32768);
    sim::mcu::Sam7x mcu(clock);
    int changes = 0;
    mcu.on_pins_changed = [&] { ++changes; };
    ASSERT_EQ(mcu.write(0xFFFFF410u, 4, 1u), Access::ok);  // PIOA OER
    mcu.reset_to_power_on();
    ASSERT_EQ(mcu.write(0xFFFFF410u, 4, 1u), Access::ok);  // an output again: a change
    EXPECT_EQ(changes, 2);
}

}  // namespace
