// The delay function's loops skipped on the machine's models: the time passes at once and
// what the loops leave (the globals they count down, SysTick's flag) is as they leave it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "sim/emu/delay_fast_forward.h"
#include "tests/emu/elf_builder.h"

namespace {

using sim::emu::DelayFastForward;

sim::panel::ControllerChoice controller() {
    sim::panel::ControllerChoice choice;
    EXPECT_TRUE(sim::panel::ControllerChoice::parse("9325", choice));
    return choice;
}

// SysTick, as the architecture places it.
constexpr std::uint32_t kCtrl = 0xE000E010u, kLoad = 0xE000E014u, kVal = 0xE000E018u;
constexpr std::uint32_t kEnable = 1u, kCountFlag = 1u << 16;

struct SysTickMachine {
    SysTickMachine() : machine(sim::Board::lpc17xx, controller()) { machine.mcu().set_fast_forward_polling(false); }
    void start(std::uint32_t period) {
        machine.write(kLoad, 4, period - 1u);
        machine.write(kVal, 4, 0);
        machine.write(kCtrl, 4, kEnable);
    }
    std::uint32_t read(std::uint32_t address) {
        std::uint32_t value = 0;
        machine.read(address, 4, value);
        return value;
    }
    sim::Machine machine;
    const DelayFastForward& delay = sim::emu::emulated_board(sim::Board::lpc17xx).delay;
};

TEST(DelayFastForward, SysTickWrapsPassAsThePollingLoopWouldSeeThem) {
    constexpr std::uint32_t kPeriod = 1000;
    for (const std::uint32_t ticks : {1u, 2u, 7u}) {
        SCOPED_TRACE(ticks);
        SysTickMachine m;
        m.start(kPeriod);
        m.machine.clock().advance(kPeriod / 4);  // part-way through a period
        const std::uint64_t before = m.machine.clock().cycles();
        const std::uint32_t left = m.read(kVal);
        ASSERT_EQ(m.read(kCtrl) & kCountFlag, 0u);
        ASSERT_EQ(sim::emu::skip_systick_wraps(m.machine, m.delay, ticks), std::nullopt);
        // To the end of this period, then whole periods: the loop ends at the wrap.
        EXPECT_EQ(m.machine.clock().cycles() - before, left + std::uint64_t{ticks - 1} * kPeriod);
        EXPECT_EQ(m.read(kCtrl) & kCountFlag, 0u) << "the loop's last read cleared the flag";
    }
}

TEST(DelayFastForward, AFlagAlreadySetEndsTheFirstWrapAtOnce) {
    constexpr std::uint32_t kPeriod = 500;
    SysTickMachine m;
    m.start(kPeriod);
    m.machine.clock().advance(kPeriod + kPeriod / 2);  // one wrap unseen: the flag is up
    const std::uint64_t before = m.machine.clock().cycles();
    const std::uint32_t left = m.read(kVal);
    ASSERT_EQ(sim::emu::skip_systick_wraps(m.machine, m.delay, 3), std::nullopt);
    EXPECT_EQ(m.machine.clock().cycles() - before, left + std::uint64_t{kPeriod});
}

TEST(DelayFastForward, SysTickStoppedIsRefusedAndNoTimePasses) {
    SysTickMachine m;
    const std::uint64_t before = m.machine.clock().cycles();
    const std::optional<std::string> refused = sim::emu::skip_systick_wraps(m.machine, m.delay, 5);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find(m.delay.function), std::string::npos) << *refused;
    EXPECT_NE(refused->find("SysTick stopped"), std::string::npos) << *refused;
    EXPECT_EQ(m.machine.clock().cycles(), before);
    EXPECT_EQ(sim::emu::skip_systick_wraps(m.machine, m.delay, 0), std::nullopt) << "no wrap to wait for";
}

// An image with the counted loop's globals, and the guest's words as a map.
struct CountedGlobals {
    explicit CountedGlobals(bool with_pass_counter) : machine(sim::Board::sam7x, controller()) {
        emu_test::ElfBuilder elf;
        elf.segments.push_back({0x00100000u, emu_test::ElfBuilder::words({0xEAFFFFFEu})});
        elf.symbols.push_back({delay.function, 0x00100000u, 4});
        elf.symbols.push_back({delay.source, kSource, 4, false});
        elf.symbols.push_back({delay.inner, kInner, 4, false});
        if (with_pass_counter) elf.symbols.push_back({delay.pass_counter, kPasses, 4, false});
        const std::string path = ::testing::TempDir() + "/counted_globals_" + (with_pass_counter ? "1" : "0") + ".elf";
        EXPECT_TRUE(elf.write(path));
        std::string error;
        image = sim::emu::ElfImage::load(path, error);
        EXPECT_TRUE(image) << error;
        words = {{kSource, 48'000}, {kInner, 7}, {kPasses, 3}};
    }
    sim::emu::GuestWords memory() {
        return {[this](std::uint32_t a) -> std::optional<std::uint32_t> {
                    const auto it = words.find(a);
                    return it == words.end() ? std::nullopt : std::optional<std::uint32_t>(it->second);
                },
                [this](std::uint32_t a, std::uint32_t v) { words[a] = v; }};
    }
    static constexpr std::uint32_t kSource = 0x00200000u, kInner = 0x00200004u, kPasses = 0x00200008u;
    const DelayFastForward& delay = sim::emu::emulated_board(sim::Board::sam7x).delay;
    sim::Machine machine;
    std::optional<sim::emu::ElfImage> image;
    std::map<std::uint32_t, std::uint32_t> words;
};

TEST(DelayFastForward, CountedGlobalsLeaveTheLoopDoneAfterItsMilliseconds) {
    ASSERT_EQ(sim::emu::emulated_board(sim::Board::sam7x).delay.kind, DelayFastForward::Kind::counted_globals);
    for (const std::uint32_t ms : {0u, 1u, 250u}) {
        SCOPED_TRACE(ms);
        CountedGlobals g(true);
        ASSERT_TRUE(g.image);
        const std::uint64_t before = g.machine.clock().cycles();
        ASSERT_EQ(sim::emu::skip_counted_globals(g.machine, g.delay, *g.image, g.memory(), ms), std::nullopt);
        // A pause of 0 ms lasts one, as the loop's single pass does.
        const std::uint64_t lasted_ms = ms == 0 ? 1 : ms;
        EXPECT_EQ(g.machine.clock().cycles() - before, lasted_ms * g.machine.clock().hz() / 1000u);
        EXPECT_EQ(g.words[CountedGlobals::kInner], 48'000u / g.delay.divisor);
        EXPECT_EQ(g.words[CountedGlobals::kPasses], 0u);
        EXPECT_EQ(g.words[CountedGlobals::kSource], 48'000u) << "the source is only read";
    }
}

TEST(DelayFastForward, CountedGlobalsMissingAreNamed) {
    CountedGlobals g(false);
    ASSERT_TRUE(g.image);
    const std::optional<std::string> refused =
        sim::emu::skip_counted_globals(g.machine, g.delay, *g.image, g.memory(), 10);
    ASSERT_TRUE(refused);
    for (const char* name : {g.delay.source, g.delay.inner, g.delay.pass_counter})
        EXPECT_NE(refused->find(name), std::string::npos) << *refused;
    EXPECT_EQ(g.words[CountedGlobals::kInner], 7u) << "nothing written";
    EXPECT_EQ(g.words[CountedGlobals::kPasses], 3u);
}

}  // namespace
