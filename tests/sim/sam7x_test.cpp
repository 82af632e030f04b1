// The AT91SAM7X register model, driven through its registers only.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim/mcu/mcu.h"

namespace {

using sim::mcu::Access;

constexpr std::uint32_t PIOA = 0xFFFFF400u, PIOB = 0xFFFFF600u;
constexpr std::uint32_t PER = 0x00, PDR = 0x04, PSR = 0x08, OER = 0x10, ODR = 0x14, OSR = 0x18;
constexpr std::uint32_t SODR = 0x30, CODR = 0x34, ODSR = 0x38, PDSR = 0x3C;
constexpr std::uint32_t PUDR = 0x60, PUSR = 0x68, OWER = 0xA0, OWDR = 0xA4;
constexpr std::uint32_t PMC_PCER = 0xFFFFFC10u, PMC_PCDR = 0xFFFFFC14u, PMC_PCSR = 0xFFFFFC18u;
constexpr std::uint32_t CKGR_MOR = 0xFFFFFC20u, CKGR_MCFR = 0xFFFFFC24u, CKGR_PLLR = 0xFFFFFC2Cu;
constexpr std::uint32_t PMC_MCKR = 0xFFFFFC30u, PMC_SR = 0xFFFFFC68u;
constexpr std::uint32_t SR_MOSCS = 1u << 0, SR_LOCK = 1u << 2, SR_MCKRDY = 1u << 3;
constexpr std::uint32_t WDT_MR = 0xFFFFFD44u, RSTC_MR = 0xFFFFFD08u, MC_FMR = 0xFFFFFF60u;

class Sam7xTest : public ::testing::Test {
protected:
    sim::Clock clock{32768};
    sim::mcu::Sam7x mcu{clock};

    // PDSR samples the pins with the PIO clocks, which every start-up enables first.
    Sam7xTest() { write(PMC_PCER, 1u << 2 | 1u << 3); }

    std::uint32_t read(std::uint32_t address) {
        std::uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(mcu.read32(address, value), Access::ok) << std::hex << address;
        return value;
    }
    void write(std::uint32_t address, std::uint32_t value) {
        EXPECT_EQ(mcu.write32(address, value), Access::ok) << std::hex << address;
    }
    // Polls a PMC status bit like the start-up code, charging a few cycles per read; returns
    // the number of reads.
    int poll(std::uint32_t bit) {
        int reads = 1;
        while ((read(PMC_SR) & bit) == 0 && reads < 100000) {
            clock.advance(4);
            ++reads;
        }
        return reads;
    }
};

TEST_F(Sam7xTest, PinsResetToPioInputsWithPullUps) {
    for (std::uint32_t base : {PIOA, PIOB}) {
        EXPECT_EQ(read(base + PSR), 0xFFFFFFFFu);
        EXPECT_EQ(read(base + OSR), 0u);
        EXPECT_EQ(read(base + ODSR), 0u);
        EXPECT_EQ(read(base + PUSR), 0u);  // 0 = pull-up enabled
        EXPECT_EQ(read(base + PDSR), 0xFFFFFFFFu);
    }
}

TEST_F(Sam7xTest, PinLevelsFollowOutputThenExternalThenPullUp) {
    // Pin 0: output high; pin 1: output low; pin 2: input, panel drives 0; pin 3: input with
    // pull-up; pin 4: input without pull-up.
    write(PIOB + OER, 0b00011);
    write(PIOB + SODR, 0b00001);
    write(PIOB + PUDR, 0b10000);
    mcu.set_external(1, 0b00111, 0b00010);  // the output on pin 1 wins over the panel
    EXPECT_EQ(read(PIOB + PDSR) & 0b11111, 0b01001u);
    EXPECT_EQ(mcu.port(1).levels() & 0b11111, 0b01001u);
    EXPECT_EQ(read(PIOB + OSR), 0b00011u);
    EXPECT_EQ(read(PIOB + PUSR), 0b10000u);
    // PIOA is a separate port.
    EXPECT_EQ(read(PIOA + PDSR), 0xFFFFFFFFu);
}

TEST_F(Sam7xTest, PdsrShowsThePinsOnlyWhileThePioClockRuns) {
    // From reset, before the PMC write a firmware might forget: the reset sample, not the
    // pulled-up lines.
    sim::mcu::Sam7x fresh{clock};
    std::uint32_t value = 1;
    ASSERT_EQ(fresh.read32(PIOB + PDSR, value), Access::ok);
    EXPECT_EQ(value, 0u);
    ASSERT_EQ(fresh.write32(PMC_PCER, 1u << 3), Access::ok);
    ASSERT_EQ(fresh.read32(PIOB + PDSR, value), Access::ok);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    ASSERT_EQ(fresh.read32(PIOA + PDSR, value), Access::ok);
    EXPECT_EQ(value, 0u) << "each PIO has its own clock";

    // Stopping the clock keeps the last sample, whatever the pins do afterwards.
    mcu.set_external(1, 0xFFFFu, 0x1234u);
    write(PMC_PCDR, 1u << 3);
    mcu.set_external(1, 0xFFFFu, 0xABCDu);
    EXPECT_EQ(read(PIOB + PDSR) & 0xFFFFu, 0x1234u);
    EXPECT_EQ(mcu.port(1).levels() & 0xFFFFu, 0xABCDu) << "the pins themselves still follow the panel";
    write(PMC_PCER, 1u << 3);
    EXPECT_EQ(read(PIOB + PDSR) & 0xFFFFu, 0xABCDu);
}

TEST_F(Sam7xTest, SetAndClearChangeOnlyTheNamedLatches) {
    write(PIOB + OER, 0xFFFFu);
    write(PIOB + SODR, 0x9325u);
    write(PIOB + CODR, 0x0005u);
    EXPECT_EQ(read(PIOB + ODSR), 0x9320u);
    write(PIOB + SODR, 0x0100u);
    EXPECT_EQ(read(PIOB + ODSR), 0x9320u | 0x0100u);
    EXPECT_EQ(read(PIOB + PDSR) & 0xFFFFu, 0x9320u | 0x0100u);
    // Output disabled: the latch is kept but the pins show the pull-ups again.
    write(PIOB + ODR, 0xFFFFu);
    EXPECT_EQ(read(PIOB + ODSR), 0x9320u | 0x0100u);
    EXPECT_EQ(read(PIOB + PDSR) & 0xFFFFu, 0xFFFFu);
}

TEST_F(Sam7xTest, OdsrIsWritableOnlyWhereOutputWriteIsEnabled) {
    write(PIOA + ODSR, 0xFFFFFFFFu);
    EXPECT_EQ(read(PIOA + ODSR), 0u);
    write(PIOA + OWER, 0x00F0u);
    write(PIOA + ODSR, 0xFFFFu);
    EXPECT_EQ(read(PIOA + ODSR), 0x00F0u);
    write(PIOA + OWDR, 0x00F0u);
    write(PIOA + ODSR, 0);
    EXPECT_EQ(read(PIOA + ODSR), 0x00F0u);
}

// A write of ODSR sets the write-enabled latches to the value's bits and leaves every other
// latch as it was, whichever write path takes it (the model's own, or the board wiring's
// inline one); the pins follow where they are outputs.
TEST_F(Sam7xTest, OdsrWriteSetsTheWriteEnabledLatchesAndNoOther) {
    write(PIOB + OER, 0x0003FFFFu);
    write(PIOB + SODR, 0x00020000u);  // PB17, a pin beside the sixteen, high
    write(PIOB + OWER, 0x0000FFFFu);
    write(PIOB + ODSR, 0x12345678u);
    EXPECT_EQ(read(PIOB + ODSR), 0x00025678u);
    EXPECT_EQ(read(PIOB + PDSR) & 0x0003FFFFu, 0x00025678u);
    // The same through the inline path, with the pin change reported.
    EXPECT_EQ(mcu.write_word_unreported(PIOB + ODSR, 0xFFFF9325u), sim::mcu::WriteResult::pins_changed);
    EXPECT_EQ(read(PIOB + ODSR), 0x00029325u);
    EXPECT_EQ(mcu.write_word_unreported(PIOB + ODSR, 0x00009325u), sim::mcu::WriteResult::ok) << "no pin moved";
}

TEST_F(Sam7xTest, PinsHandedToAPeripheralAreNotDrivenByThePio) {
    write(PIOA + OER, 1u << 5);
    write(PIOA + PUDR, 1u << 5);
    write(PIOA + SODR, 1u << 5);
    EXPECT_EQ(read(PIOA + PDSR) & (1u << 5), 1u << 5);
    write(PIOA + PDR, 1u << 5);
    EXPECT_EQ(read(PIOA + PSR) & (1u << 5), 0u);
    EXPECT_EQ(read(PIOA + PDSR) & (1u << 5), 0u);
    write(PIOA + PER, 1u << 5);
    EXPECT_EQ(read(PIOA + PDSR) & (1u << 5), 1u << 5);
}

TEST_F(Sam7xTest, ReportsPinChangesOnlyWhenAPinChanged) {
    int calls = 0;
    mcu.on_pins_changed = [&] { ++calls; };
    write(PIOB + OER, 0xFFu);
    EXPECT_EQ(calls, 1);
    write(PIOB + SODR, 0x01u);
    EXPECT_EQ(calls, 2);
    write(PIOB + SODR, 0x01u);  // already high
    EXPECT_EQ(calls, 2);
    write(PIOB + PUDR, 0x100u);
    EXPECT_EQ(calls, 3);
    write(PMC_PCER, 8);
    write(WDT_MR, 1u << 15);
    EXPECT_EQ(calls, 3);
}

TEST_F(Sam7xTest, PeripheralClocksEnableAndDisable) {
    write(PMC_PCER, 1u << 3);
    write(PMC_PCER, 1u << 2);
    EXPECT_EQ(read(PMC_PCSR), 0b1100u);
    write(PMC_PCDR, 1u << 2);
    EXPECT_EQ(read(PMC_PCSR), 0b1000u);
    EXPECT_EQ(read(PMC_PCER), 0u);  // write-only
}

TEST_F(Sam7xTest, OscillatorIsStableOscountTimesEightCyclesAfterEnabling) {
    EXPECT_EQ(read(PMC_SR) & SR_MOSCS, 0u);
    EXPECT_EQ(read(CKGR_MCFR), 0u);
    write(CKGR_MOR, 1u | 6u << 8);
    clock.advance(6 * 8 - 1);
    EXPECT_EQ(read(PMC_SR) & SR_MOSCS, 0u);
    clock.advance(1);
    EXPECT_NE(read(PMC_SR) & SR_MOSCS, 0u);
    // MAINRDY with the main clock counted over 16 slow-clock periods.
    EXPECT_EQ(read(CKGR_MCFR), (1u << 16) | 18432000u * 16u / 32768u);
    write(CKGR_MOR, 0);
    EXPECT_EQ(read(PMC_SR) & SR_MOSCS, 0u);
}

TEST_F(Sam7xTest, PllLocksPllcountCyclesAfterItIsProgrammed) {
    write(CKGR_PLLR, 5u | 28u << 8 | 25u << 16);
    EXPECT_EQ(read(PMC_SR) & SR_LOCK, 0u);
    clock.advance(27);
    EXPECT_EQ(read(PMC_SR) & SR_LOCK, 0u);
    clock.advance(1);
    EXPECT_NE(read(PMC_SR) & SR_LOCK, 0u);
    // Reprogramming drops the lock until the new count has passed.
    write(CKGR_PLLR, 5u | 10u << 8 | 25u << 16);
    EXPECT_EQ(read(PMC_SR) & SR_LOCK, 0u);
    clock.advance(10);
    EXPECT_NE(read(PMC_SR) & SR_LOCK, 0u);
}

TEST_F(Sam7xTest, MasterClockReadyDropsOnEachSwitchAndReturns) {
    EXPECT_NE(read(PMC_SR) & SR_MCKRDY, 0u);  // running on the slow clock from reset
    write(PMC_MCKR, 1u << 2);
    EXPECT_EQ(read(PMC_SR) & SR_MCKRDY, 0u);
    EXPECT_GT(poll(SR_MCKRDY), 1);
}

TEST_F(Sam7xTest, MasterClockFollowsSourceAndPrescaler) {
    struct Case {
        std::uint32_t mckr;
        std::uint32_t hz;
    };
    write(CKGR_MOR, 1u | 6u << 8);
    write(CKGR_PLLR, 5u | 28u << 8 | 25u << 16 | 1u << 28);
    const Case cases[] = {
        {0u, 32768u},                  // slow clock
        {0u | 1u << 2, 16384u},        // slow / 2
        {1u, 18432000u},               // main oscillator
        {1u | 3u << 2, 2304000u},      // main / 8
        {3u, 95846400u},               // PLL: 18.432 MHz x 26 / 5
        {3u | 1u << 2, 47923200u},     // PLL / 2
    };
    for (const Case& c : cases) {
        write(PMC_MCKR, c.mckr);
        EXPECT_EQ(mcu.core_clock_hz(), c.hz) << "MCKR " << c.mckr;
    }
}

TEST_F(Sam7xTest, StartUpSequenceEndsAtTheMasterClockOfTheBoard) {
    EXPECT_EQ(mcu.core_clock_hz(), 32768u);
    EXPECT_FALSE(mcu.watchdog_disabled());
    write(WDT_MR, 1u << 15);
    write(MC_FMR, 72u << 16 | 1u << 8);
    write(CKGR_MOR, 1u | 6u << 8);
    poll(SR_MOSCS);
    write(CKGR_PLLR, 5u | 28u << 8 | 25u << 16 | 1u << 28);
    poll(SR_LOCK);
    write(PMC_MCKR, 1u << 2);
    poll(SR_MCKRDY);
    write(PMC_MCKR, 1u << 2 | 3u);
    poll(SR_MCKRDY);
    EXPECT_EQ(mcu.core_clock_hz(), 47923200u);
    EXPECT_TRUE(mcu.watchdog_disabled());
    EXPECT_EQ(mcu.flash_wait_states(), 1u);
}

TEST_F(Sam7xTest, WatchdogModeIsWritableOnceAfterReset) {
    const std::uint32_t reset_value = read(WDT_MR);
    EXPECT_EQ(reset_value & (1u << 15), 0u);
    write(WDT_MR, 1u << 15);
    write(WDT_MR, reset_value);
    EXPECT_EQ(read(WDT_MR), 1u << 15);
    EXPECT_TRUE(mcu.watchdog_disabled());
}

TEST_F(Sam7xTest, ResetControllerModeNeedsItsKey) {
    write(RSTC_MR, 0x00000001u);
    EXPECT_EQ(read(RSTC_MR), 0u);
    write(RSTC_MR, 0xA5000001u);
    EXPECT_EQ(read(RSTC_MR), 1u);
}

TEST_F(Sam7xTest, InterruptControllerRegionReadsZero) {
    write(0xFFFFF000u, 0x12345678u);
    EXPECT_EQ(read(0xFFFFF000u), 0u);
    EXPECT_EQ(read(0xFFFFF1FCu), 0u);
}

TEST_F(Sam7xTest, UnknownAndMisalignedAddressesAreRefused) {
    const std::uint32_t refused[] = {
        PIOA + 0x0C,   // reserved PIO offset
        PIOB + 0x1FC,  // end of the PIO block
        0xFFFFFC34u,   // reserved PMC offset
        0xFFFFFD0Cu,   // past RSTC_MR
        0xFFFFFF54u,   // unused MC offset
        0xFFFFF200u,   // a peripheral the model does not hold
        0x00200000u,   // RAM is not a peripheral
        PIOA + 0x31,   // misaligned
    };
    for (std::uint32_t address : refused) {
        std::uint32_t value = 0;
        EXPECT_EQ(mcu.read32(address, value), Access::unknown_register) << std::hex << address;
        EXPECT_EQ(mcu.write32(address, 0), Access::unknown_register) << std::hex << address;
    }
}

TEST_F(Sam7xTest, RegionsCoverEveryModelledRegisterWithoutOverlap) {
    const std::uint32_t known[] = {PIOA + PER, PIOB + OWDR, PMC_PCER, PMC_SR, WDT_MR, RSTC_MR, MC_FMR, 0xFFFFF000u};
    for (std::uint32_t address : known) {
        int hits = 0;
        for (int i = 0; i < mcu.region_count(); ++i) {
            const auto r = mcu.region(i);
            if (address >= r.base && address - r.base < r.size) ++hits;
        }
        EXPECT_EQ(hits, 1) << std::hex << address;
    }
    for (int i = 0; i < mcu.region_count(); ++i) {
        for (int j = i + 1; j < mcu.region_count(); ++j) {
            const auto a = mcu.region(i), b = mcu.region(j);
            EXPECT_TRUE(std::uint64_t{a.base} + a.size <= b.base || std::uint64_t{b.base} + b.size <= a.base) << a.name << " / " << b.name;
        }
    }
}

}  // namespace
