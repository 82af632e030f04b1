// Which blocks the emulator can follow without watching each instruction, from their
// instructions' effects: conditions judged from the flags at a block's edges, peripheral
// accesses placed by their address registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "sim/emu/block_plan.h"

namespace {

using sim::emu::BlockPlan;
using sim::emu::Core;

std::vector<std::uint8_t> bytes_of(const std::vector<std::uint32_t>& words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

std::vector<std::uint8_t> halves_of(const std::vector<std::uint16_t>& halves) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t h : halves) {
        out.push_back(static_cast<std::uint8_t>(h));
        out.push_back(static_cast<std::uint8_t>(h >> 8));
    }
    return out;
}

BlockPlan plan(Core core, const std::vector<std::uint8_t>& code) {
    return sim::emu::plan_block(sim::emu::instruction_effects(core, code.data(), static_cast<std::uint32_t>(code.size())),
                                core == Core::arm7tdmi);
}

TEST(BlockPlan, WatchesOnlyTheBlocksItCannotFollowExactly) {
    struct Case {
        const char* what;
        Core core;
        std::vector<std::uint8_t> code;
        bool watch;
    };
    const Case cases[] = {
        {"ARM: a pin written set or clear after one compare (the port code)", Core::arm7tdmi,
         bytes_of({0xE3E03000u, 0xE3A02201u, 0xE3500000u, 0x15032BCFu, 0x05032BCBu, 0xE12FFF1Eu}), false},
        {"ARM: a condition between two flag setters", Core::arm7tdmi,
         bytes_of({0xE3500000u, 0x13A01001u, 0xE3510000u, 0xE12FFF1Eu}), true},
        {"ARM: conditional setters in a row (teqeq, orrsne)", Core::arm7tdmi,
         bytes_of({0xE1340005u, 0x01300002u, 0x1194C000u, 0x1195C002u}), true},
        {"ARM: two stores through a base the first one's write-back moves", Core::arm7tdmi,
         bytes_of({0xE4801004u, 0xE5801000u}), true},
        {"ARM: two stores through a base changed between them", Core::arm7tdmi,
         bytes_of({0xE5801000u, 0xE2800004u, 0xE5801000u}), true},
        {"ARM: a store through SP and one through a stable base", Core::arm7tdmi,
         bytes_of({0xE58D1000u, 0xE5801000u, 0xE5801004u}), false},
        {"ARM: stores through a register shifted otherwise than left", Core::arm7tdmi,
         bytes_of({0xE7801222u, 0xE5801000u}), true},
        {"Thumb: an IT block of stores after a compare", Core::cortex_m3,
         halves_of({0x2A00, 0xBF14, 0x6041, 0x6041, 0x6001, 0x4770}), false},
        {"Thumb: a load between two stores changes their base", Core::cortex_m3,
         halves_of({0x6001, 0x6840, 0x6001}), true},
        {"Thumb: a load sets the base of the stores after it", Core::cortex_m3,
         halves_of({0x6800, 0x6001, 0x6041}), false},
        {"Thumb: stores between loads of other registers", Core::cortex_m3,
         halves_of({0x6001, 0x681A, 0x6041, 0x4770}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(plan(c.core, c.code).watch, c.watch) << c.what;
}

// Two half-word loads through a base reloaded from a literal in between: rivals only where
// the literals let them reach a peripheral. The block sits at 0x100000 (flash).
TEST(BlockPlan, RulesOutTheAccessesALiteralBaseKeepsAwayFromThePeripherals) {
    constexpr std::uint32_t kAt = 0x100000, kSram = 0x200BF8, kPio = 0xFFFFF400;
    const sim::emu::AddressRanges peripherals{{0xFFFA0000u, 0xFFFFFFFFu}};
    struct Case {
        const char* what;
        Core core;
        std::vector<std::uint8_t> code;
        std::map<std::uint32_t, std::uint32_t> literals;  // what the flash holds
        std::vector<bool> ruled_out;                      // per instruction
        bool watch;
    };
    // ldr r3, [pc, #0]; ldrh r0, [r3]; ldr r3, [pc, #4]; ldrh r2, [r3]: literals at +8, +0x14.
    const std::vector<std::uint8_t> arm = bytes_of({0xE59F3000u, 0xE1D300B0u, 0xE59F3004u, 0xE1D320B0u});
    // The same in Thumb (ldr r3, [pc, #0]; ldrh r0, [r3]; ...): literals at +4, +8.
    const std::vector<std::uint8_t> thumb = halves_of({0x4B00, 0x8818, 0x4B00, 0x881A});
    const Case cases[] = {
        {"ARM: both literals in SRAM", Core::arm7tdmi, arm, {{kAt + 8, kSram}, {kAt + 0x14, kSram + 2}},
         {false, true, false, true}, false},
        {"ARM: both at the PIO", Core::arm7tdmi, arm, {{kAt + 8, kPio}, {kAt + 0x14, kPio + 4}},
         {false, false, false, false}, true},
        {"ARM: the first at the PIO, the second in SRAM: no rival left", Core::arm7tdmi, arm,
         {{kAt + 8, kPio}, {kAt + 0x14, kSram}}, {false, false, false, true}, false},
        {"ARM: literals not in the flash (unknown)", Core::arm7tdmi, arm, {}, {false, false, false, false}, true},
        {"ARM: a word that runs into the peripherals' first byte", Core::arm7tdmi,
         bytes_of({0xE59F3000u, 0xE5930000u, 0xE59F3004u, 0xE5932000u}), {{kAt + 8, 0xFFF9FFFEu}, {kAt + 0x14, kSram}},
         {false, false, false, true}, false},
        {"ARM: a conditional literal load (ldrne)", Core::arm7tdmi,
         bytes_of({0x159F3000u, 0xE1D300B0u, 0xE59F3004u, 0xE1D320B0u}), {{kAt + 8, kSram}, {kAt + 0x14, kSram}},
         {false, false, false, true}, false},
        {"ARM: a banked register (r8) is not followed", Core::arm7tdmi,
         bytes_of({0xE59F8000u, 0xE1D800B0u, 0xE59F8004u, 0xE1D820B0u}), {{kAt + 8, kSram}, {kAt + 0x14, kSram}},
         {false, false, false, false}, true},
        {"Thumb: both literals in SRAM", Core::cortex_m3, thumb, {{kAt + 4, kSram}, {kAt + 8, kSram}},
         {false, true, false, true}, false},
        {"Thumb: both at a peripheral", Core::cortex_m3, thumb, {{kAt + 4, 0xFFFB0000u}, {kAt + 8, 0xFFFB0000u}},
         {false, false, false, false}, true},
    };
    for (const Case& c : cases) {
        auto effects = sim::emu::instruction_effects(c.core, c.code.data(), static_cast<std::uint32_t>(c.code.size()));
        const auto literal = [&](std::uint32_t address) -> std::optional<std::uint32_t> {
            const auto it = c.literals.find(address);
            if (it == c.literals.end()) return std::nullopt;
            return it->second;
        };
        sim::emu::rule_out_fixed_addresses(effects, c.core, kAt, literal, peripherals);
        ASSERT_EQ(effects.size(), c.ruled_out.size()) << c.what;
        for (std::size_t i = 0; i < effects.size(); ++i)
            EXPECT_EQ(effects[i].access.outside_peripherals, c.ruled_out[i]) << c.what << ", instruction " << i;
        EXPECT_EQ(sim::emu::plan_block(std::move(effects), c.core == Core::arm7tdmi).watch, c.watch) << c.what;
    }
}

TEST(BlockPlan, JudgesConditionsFromTheFlagsAtEitherEdge) {
    // cmp r0, #0; movne r1, #1; moveq r1, #0; bx lr: the conditions after the only setter
    // read the flags the block ends with.
    const BlockPlan after = plan(Core::arm7tdmi, bytes_of({0xE3500000u, 0x13A01001u, 0x03A01000u, 0xE12FFF1Eu}));
    EXPECT_FALSE(after.watch);
    EXPECT_EQ(after.entry_flags_until, 1u);
    EXPECT_EQ(after.exit_flags_from, 1u);
    EXPECT_TRUE(after.needs_exit_flags);
    EXPECT_FALSE(after.needs_entry_flags);
    // movne r1, #1; bx lr: no setter, the flags the block starts with.
    const BlockPlan before = plan(Core::arm7tdmi, bytes_of({0x13A01001u, 0xE12FFF1Eu}));
    EXPECT_FALSE(before.watch);
    EXPECT_TRUE(before.needs_entry_flags);
    EXPECT_FALSE(before.needs_exit_flags);
    // subs r0, r0, #1; bne back: taken or not shows in where the run goes on.
    const BlockPlan loop = plan(Core::arm7tdmi, bytes_of({0xE2500001u, 0x1AFFFFFDu}));
    EXPECT_EQ(loop.branch_by_destination, 1u);
    EXPECT_FALSE(loop.needs_exit_flags);
}

TEST(InstructionEffects, ThumbItBlocksGiveEachInstructionItsCondition) {
    // itete eq: eq, ne, eq, ne; then an unconditional add.
    const std::vector<std::uint8_t> code = halves_of({0xBF0B, 0x2001, 0x2002, 0x2003, 0x2004, 0x1C40});
    const auto effects = sim::emu::instruction_effects(Core::cortex_m3, code.data(), static_cast<std::uint32_t>(code.size()));
    ASSERT_EQ(effects.size(), 6u);
    const unsigned expected[] = {0xE, 0x0, 0x1, 0x0, 0x1, 0xE};
    for (std::size_t i = 0; i < effects.size(); ++i) EXPECT_EQ(effects[i].condition, expected[i]) << "instruction " << i;
}

}  // namespace
