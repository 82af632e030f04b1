// Peripheral accesses placed at the instruction that made them, in the run of an unwatched
// block: from the placement table, the conditions (flags at the block's edges) and the
// address registers at the access; what cannot be shown is placed at the last candidate and
// the block marked to be watched.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "sim/emu/access_placement.h"
#include "tests/emu/elf_builder.h"

namespace {

using emu_test::ElfBuilder;
using sim::emu::BlockRun;
using sim::emu::Core;
using sim::emu::TranslatedBlock;

constexpr std::uint32_t kBlock = 0x100;
constexpr std::uint32_t kPort = 0xFFFFF000u;  // inside the peripherals
constexpr std::uint32_t kZ = 1u << 30;
const sim::emu::AddressRanges kPeripherals{{0xFFFFF000u, 0xFFFFFFFFu}};

TranslatedBlock decode(Core core, std::vector<std::uint8_t> code) {
    const sim::emu::BlockSite site{core, kBlock, sim::emu::MemoryTiming{}, false, false,
                                   [](std::uint32_t) { return std::optional<std::uint32_t>{}; }, &kPeripherals};
    return sim::emu::decode_block(site, std::move(code), [](const sim::emu::BlockPlan&) { return false; });
}

// The CPU at the access: its registers and flags, and how often it was asked.
struct FakeCpu {
    std::array<std::uint32_t, 16> r{};
    std::uint32_t cpsr = 0;
    int register_reads = 0, unplaced = 0;
    std::uint32_t register_value(int index) {
        ++register_reads;
        return r[index];
    }
    std::uint32_t flags() const { return cpsr; }
    void unplaced_access() { ++unplaced; }
};

struct Placed {
    bool shown;
    std::uint32_t executed, pc;
};

Placed place(BlockRun& run, FakeCpu& cpu, Core core, std::uint32_t address, unsigned size, bool load) {
    const bool shown = run.place_peripheral_access(core, cpu, address, size, load);
    return {shown, run.executed, run.pc};
}

TEST(AccessPlacement, EachAccessGoesToTheInstructionWhoseAddressItIs) {
    // str r1, [r0]; str r2, [r3]
    TranslatedBlock b = decode(Core::arm7tdmi, ElfBuilder::words({0xE5801000u, 0xE5832000u}));
    FakeCpu cpu;
    cpu.r[0] = kPort;
    cpu.r[3] = kPort + 0x100;
    struct Case {
        const char* what;
        std::vector<std::uint32_t> accesses;
        std::vector<std::uint32_t> pcs;
    };
    const Case cases[] = {
        {"the first store's", {kPort}, {kBlock}},
        {"the second store's, the first skipped by its address", {kPort + 0x100}, {kBlock + 4}},
        {"both, in order", {kPort, kPort + 0x100}, {kBlock, kBlock + 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BlockRun run;
        run.begin(b, kBlock, 1000);
        for (std::size_t i = 0; i < c.accesses.size(); ++i) {
            const Placed p = place(run, cpu, Core::arm7tdmi, c.accesses[i], 4, false);
            EXPECT_TRUE(p.shown);
            EXPECT_EQ(p.pc, c.pcs[i]);
            EXPECT_EQ(p.executed, (c.pcs[i] - kBlock) / 4 + 1);
        }
        EXPECT_EQ(run.start_cycle, 1000u) << "unconditional stores cost what was charged";
    }
    EXPECT_EQ(cpu.unplaced, 0);
    EXPECT_FALSE(b.stale);
}

TEST(AccessPlacement, AnAccessNoInstructionCanBeShownToMakeMarksTheBlockStale) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> placed_before;  // word stores
        std::uint32_t address;
        unsigned size;
        bool load;
    };
    const Case cases[] = {
        {"a store after the block's last", {kPort + 0x100}, kPort, 4, false},
        {"a load, where the block only stores", {}, kPort, 4, true},
        {"a byte store, where the block stores words", {}, kPort, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TranslatedBlock b = decode(Core::arm7tdmi, ElfBuilder::words({0xE5801000u, 0xE5832000u}));
        FakeCpu cpu;
        cpu.r[0] = kPort;
        cpu.r[3] = kPort + 0x100;
        BlockRun run;
        run.begin(b, kBlock, 0);
        for (const std::uint32_t before : c.placed_before) ASSERT_TRUE(place(run, cpu, Core::arm7tdmi, before, 4, false).shown);
        const Placed p = place(run, cpu, Core::arm7tdmi, c.address, c.size, c.load);
        EXPECT_FALSE(p.shown);
        EXPECT_EQ(cpu.unplaced, 1);
        EXPECT_TRUE(b.stale);
        EXPECT_EQ(p.pc, kBlock + 4) << "placed at the last instruction that could make it";
    }
}

TEST(AccessPlacement, AConditionDecidesBetweenTwoStoresToOneAddress) {
    // strne r1, [r0]; str r2, [r3], both at the port: the flags the block started with decide.
    TranslatedBlock b = decode(Core::arm7tdmi, ElfBuilder::words({0x15801000u, 0xE5832000u}));
    for (const bool z : {false, true}) {
        SCOPED_TRACE(z ? "Z set: strne fails" : "Z clear: strne stores");
        FakeCpu cpu;
        cpu.r[0] = cpu.r[3] = kPort;
        cpu.cpsr = z ? kZ : 0;
        BlockRun run;
        run.begin(b, kBlock, 0);
        run.entry_flags = cpu.cpsr;
        const Placed p = place(run, cpu, Core::arm7tdmi, kPort, 4, false);
        EXPECT_TRUE(p.shown);
        EXPECT_EQ(p.pc, z ? kBlock + 4 : kBlock);
    }
}

TEST(AccessPlacement, ABaseRegisterIsReadOnceInARun) {
    // str r1, [r0]; str r2, [r0, #4]; str r3, [r0, #8]: the last access judges the first two.
    TranslatedBlock b = decode(Core::arm7tdmi, ElfBuilder::words({0xE5801000u, 0xE5802004u, 0xE5803008u}));
    FakeCpu cpu;
    cpu.r[0] = kPort;
    BlockRun run;
    run.begin(b, kBlock, 0);
    EXPECT_EQ(place(run, cpu, Core::arm7tdmi, kPort + 8, 4, false).pc, kBlock + 8);
    EXPECT_EQ(cpu.register_reads, 1);
    // The next run: r0 read at its first access serves the second.
    run.begin(b, kBlock, 0);
    EXPECT_EQ(place(run, cpu, Core::arm7tdmi, kPort, 4, false).pc, kBlock);
    EXPECT_EQ(place(run, cpu, Core::arm7tdmi, kPort + 4, 4, false).pc, kBlock + 4);
    EXPECT_EQ(cpu.register_reads, 2);
}

TEST(AccessPlacement, AStoreOfSeveralRegistersKeepsTheCursor) {
    // stmia r0, {r1, r2}; str r3, [r4]
    TranslatedBlock b = decode(Core::arm7tdmi, ElfBuilder::words({0xE8800006u, 0xE5843000u}));
    FakeCpu cpu;
    cpu.r[0] = kPort;
    cpu.r[4] = kPort + 0x40;
    BlockRun run;
    run.begin(b, kBlock, 0);
    EXPECT_EQ(place(run, cpu, Core::arm7tdmi, kPort, 4, false).pc, kBlock);
    EXPECT_EQ(place(run, cpu, Core::arm7tdmi, kPort + 4, 4, false).pc, kBlock);
    EXPECT_EQ(place(run, cpu, Core::arm7tdmi, kPort + 0x40, 4, false).pc, kBlock + 4);
    EXPECT_EQ(cpu.unplaced, 0);
}

TEST(AccessPlacement, AFaultingAccessMayBeAnyDataAccess) {
    // str r1, [sp]; bx lr: a store through SP reaches no peripheral, but may fault.
    TranslatedBlock b = decode(Core::arm7tdmi, ElfBuilder::words({0xE58D1000u, 0xE12FFF1Eu}));
    FakeCpu cpu;
    BlockRun run;
    run.begin(b, kBlock, 0);
    EXPECT_TRUE(run.place_access(Core::arm7tdmi, cpu, 0x30000000u, 4, false, false));
    EXPECT_EQ(run.pc, kBlock);
    EXPECT_EQ(cpu.unplaced, 0) << "a fault is no peripheral access to watch for";
}

TEST(AccessPlacement, ThumbInstructionsOfBothWidthsAreFoundByAddress) {
    // str r1, [r0]; str.w r1, [r0, #4]; str r1, [r0, #8]
    TranslatedBlock b = decode(Core::cortex_m3, ElfBuilder::halves({0x6001, 0xF8C0, 0x1004, 0x6081}));
    FakeCpu cpu;
    cpu.r[0] = kPort;
    BlockRun run;
    run.begin(b, kBlock, 0);
    EXPECT_EQ(run.instruction_index(Core::cortex_m3, kBlock), 0u);
    EXPECT_EQ(run.instruction_index(Core::cortex_m3, kBlock + 2), 1u);
    EXPECT_EQ(run.instruction_index(Core::cortex_m3, kBlock + 6), 2u);
    const Placed p = place(run, cpu, Core::cortex_m3, kPort + 8, 4, false);
    EXPECT_TRUE(p.shown);
    EXPECT_EQ(p.pc, kBlock + 6);
    EXPECT_EQ(p.executed, 3u);
    run.place_instruction(kBlock + 2);
    EXPECT_EQ(run.executed, 2u);
    run.place_block_end();
    EXPECT_EQ(run.pc, kBlock + 6);
}

TEST(AccessPlacement, AFailedArmConditionCostsOneFetch) {
    // cmp r0, #0; ldrne r1, [r2]; bx lr: ldrne is judged from the flags the block ends with.
    TranslatedBlock b = decode(Core::arm7tdmi, ElfBuilder::words({0xE3500000u, 0x15921000u, 0xE12FFF1Eu}));
    ASSERT_EQ(b.plan.exit_conditions.size(), 1u);
    const std::uint32_t ldrne = b.plan.exit_conditions[0];
    const std::uint32_t saving =
        b.cost.cycles_before[ldrne + 1] - b.cost.cycles_before[ldrne] - b.cost.cycles_if_skipped[ldrne];
    ASSERT_GT(saving, 0u);
    for (const bool z : {false, true}) {
        SCOPED_TRACE(z ? "Z set: ldrne fails" : "Z clear: ldrne loads");
        BlockRun run;
        run.begin(b, kBlock, 100);
        run.judge_exit_conditions(Core::arm7tdmi, b.instructions(), z ? kZ : 0);
        EXPECT_EQ(run.start_cycle, z ? 100 - saving : 100);
        run.judge_exit_conditions(Core::arm7tdmi, b.instructions(), z ? kZ : 0);
        EXPECT_EQ(run.start_cycle, z ? 100 - saving : 100) << "judged once";
    }
}

}  // namespace
