// The cycle model against the cores' manuals: one table per core of instruction classes,
// with the cycles the manual gives, in each memory the code or data can be in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <list>
#include <random>
#include <vector>

#include "sim/emu/cycle_model.h"

namespace {

using sim::emu::BlockCost;
using sim::emu::Core;
using sim::emu::FlashAccelerator;
using sim::emu::MemoryTiming;
using sim::emu::Region;

std::vector<std::uint8_t> bytes_of_words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out(words.size() * 4);
    std::size_t i = 0;
    for (std::uint32_t w : words) std::memcpy(&out[4 * i++], &w, 4);
    return out;
}

std::vector<std::uint8_t> bytes_of_halves(const std::vector<std::uint16_t>& halves) {
    std::vector<std::uint8_t> out(halves.size() * 2);
    std::size_t i = 0;
    for (std::uint16_t h : halves) std::memcpy(&out[2 * i++], &h, 2);
    return out;
}

BlockCost cost(Core core, const std::vector<std::uint8_t>& code, unsigned wait_states = 0) {
    return sim::emu::block_cost(core, code.data(), static_cast<std::uint32_t>(code.size()), MemoryTiming{wait_states});
}

// ARM7TDMI TRM chapter 6, with the data in SRAM: S and N cycles that fetch cost 1 + FWS
// from the SAM7X flash (one wait state, as the start-up sets it) and 1 from SRAM.
struct ArmCase {
    const char* what;
    std::uint32_t op;
    unsigned from_flash, from_sram;  // cycles of the instruction
};

TEST(CycleModelArm7tdmi, EachInstructionClassCostsItsBusCyclesInFlashAndSram) {
    const ArmCase cases[] = {
        {"mov r0, r1: 1S", 0xE1A00001u, 2, 1},
        {"add r0, r1, r2, lsl r3: 1S+1I", 0xE0810312u, 3, 2},
        {"mov pc, lr: 2S+1N", 0xE1A0F00Eu, 6, 3},
        {"cmp r0, #0: 1S", 0xE3500000u, 2, 1},
        {"mrs r0, cpsr: 1S", 0xE10F0000u, 2, 1},
        {"mul r0, r1, r2: 1S+mI, m = 2", 0xE0000291u, 4, 3},
        {"mla r0, r1, r2, r3: 1S+(m+1)I", 0xE0203291u, 5, 4},
        {"umull r0, r1, r2, r3: 1S+(m+1)I", 0xE0810392u, 5, 4},
        {"ldr r0, [r1]: 1S+1N+1I", 0xE5910000u, 4, 3},
        {"ldrh r0, [r1]: 1S+1N+1I", 0xE1D100B0u, 4, 3},
        {"ldr pc, [sp], #4: 2S+2N+1I", 0xE49DF004u, 8, 5},
        {"str r0, [r1]: 2N", 0xE5810000u, 3, 2},
        {"strh r0, [r1]: 2N", 0xE1C100B0u, 3, 2},
        {"ldmia r0, {r1-r3}: 3S+1N+1I", 0xE890000Eu, 6, 5},
        {"ldmfd sp!, {r4, pc}: 3S+2N+1I", 0xE8BD8010u, 9, 6},
        {"stmfd sp!, {r4, lr}: 1S+2N", 0xE92D4010u, 4, 3},
        {"swp r0, r1, [r2]: 1S+2N+1I", 0xE1020091u, 5, 4},
        {"b .: 2S+1N", 0xEAFFFFFEu, 6, 3},
        {"bx lr: 2S+1N", 0xE12FFF1Eu, 6, 3},
        {"swi 0: 2S+1N", 0xEF000000u, 6, 3},
    };
    for (const ArmCase& c : cases) {
        SCOPED_TRACE(c.what);
        const BlockCost flash = cost(Core::arm7tdmi, bytes_of_words({c.op}), 1);
        const BlockCost sram = cost(Core::arm7tdmi, bytes_of_words({c.op}), 0);
        ASSERT_EQ(flash.instructions(), 1u);
        EXPECT_EQ(flash.total(), c.from_flash);
        EXPECT_EQ(sram.total(), c.from_sram);
        // An unexecuted instruction is one fetch (6.17), whatever it would have done.
        EXPECT_EQ(flash.cycles_if_skipped[0], 2u);
        EXPECT_EQ(sram.cycles_if_skipped[0], 1u);
    }
}

TEST(CycleModelArm7tdmi, ABlockAccumulatesAndKeepsEachConditionField) {
    // movne r0, r1; strne r0, [r1]; ldr r0, [r1]; b .
    const BlockCost c = cost(Core::arm7tdmi, bytes_of_words({0x11A00001u, 0x15810000u, 0xE5910000u, 0xEAFFFFFEu}), 1);
    EXPECT_EQ(c.cycles_before, (std::vector<std::uint32_t>{0, 2, 5, 9, 15}));
    EXPECT_EQ(c.condition, (std::vector<std::uint8_t>{0x1, 0x1, 0xE, 0xE}));
    EXPECT_FALSE(c.endless);
    EXPECT_TRUE(cost(Core::arm7tdmi, bytes_of_words({0xEAFFFFFEu})).endless);
}

TEST(CycleModelArm7tdmi, ConditionsReadTheFlagsAsTheArchitectureDefinesThem) {
    constexpr std::uint32_t N = 1u << 31, Z = 1u << 30, C = 1u << 29, V = 1u << 28;
    struct Case {
        unsigned condition;
        std::uint32_t flags;
        bool passes;
    } cases[] = {
        {0x0, Z, true},      {0x0, 0, false},     {0x1, Z, false},      {0x1, 0, true},      // EQ, NE
        {0x2, C, true},      {0x3, C, false},     {0x4, N, true},       {0x5, N, false},     // CS, CC, MI, PL
        {0x6, V, true},      {0x7, V, false},                                                 // VS, VC
        {0x8, C, true},      {0x8, C | Z, false}, {0x9, C | Z, true},   {0x9, C, false},     // HI, LS
        {0xA, N | V, true},  {0xA, N, false},     {0xB, N, true},       {0xB, N | V, false}, // GE, LT
        {0xC, 0, true},      {0xC, Z, false},     {0xD, Z, true},       {0xD, V, true},      // GT, LE
        {0xD, 0, false},     {0xE, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "condition " << c.condition << " flags " << std::hex << c.flags);
        EXPECT_EQ(sim::emu::condition_passed(c.condition, c.flags), c.passes);
    }
}

// Data accesses: the block charges one SRAM cycle; the run adds what the region costs more.
TEST(CycleModelMemory, DataAccessesCostWhatTheirRegionCosts) {
    struct Case {
        Core core;
        Region region;
        unsigned wait_states, extra;
    } cases[] = {
        {Core::arm7tdmi, Region::sram, 1, 0},
        {Core::arm7tdmi, Region::flash, 1, 1},  // FWS = 1: two cycles a read
        {Core::arm7tdmi, Region::flash, 2, 2},
        {Core::arm7tdmi, Region::flash, 0, 0},
        {Core::arm7tdmi, Region::peripheral, 1, 1},  // two cycles on the peripheral bridge
        {Core::cortex_m3, Region::sram, 0, 0},
        {Core::cortex_m3, Region::peripheral, 0, 0},  // AHB GPIO, private peripheral bus
        {Core::cortex_m3, Region::flash, 0, 0},       // the flash accelerator's business
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "core " << int(c.core) << " region " << int(c.region) << " FWS "
                                          << c.wait_states);
        EXPECT_EQ(sim::emu::data_access_extra(c.core, c.region, MemoryTiming{c.wait_states}), c.extra);
    }
}

// Cortex-M3 TRM 3.3.1 Table 3-1 and 3.3.2, P = 2.
struct ThumbCase {
    const char* what;
    std::vector<std::uint16_t> code;
    unsigned cycles;
    unsigned untaken_saving = 0;
};

TEST(CycleModelCortexM3, EachInstructionClassAndPipelinedPairCostsWhatTheManualGives) {
    const ThumbCase cases[] = {
        {"movs r0, #1", {0x2001}, 1},
        {"str r0, [r1, #4]: always one cycle", {0x6048}, 1},
        {"str.w r0, [r1, #4]", {0xF8C1, 0x0004}, 1},
        {"str r0, [r1, r2]", {0x5088}, 2},
        {"str.w r0, [r1, r2]", {0xF841, 0x0002}, 2},
        {"ldr r0, [r1]", {0x6808}, 2},
        {"ldr.w r0, [r1, #4]", {0xF8D1, 0x0004}, 2},
        {"ldr r0, [pc, #4]", {0x4801}, 2},
        {"ldr r0, [r1]; ldr r2, [r3]: pipelined", {0x6808, 0x681A}, 3},
        {"ldr r0, [r1]; ldr r2, [r0]: the address needs the load", {0x6808, 0x6802}, 4},
        {"ldr r0, [r1]; str r0, [r3, r2]: a store after a load pipelines", {0x6808, 0x5098}, 3},
        {"str r0, [r1, r2]; ldr r3, [r4]: nothing pipelines after a store", {0x5088, 0x6823}, 4},
        {"push {r4, lr}: 1+N", {0xB510}, 3},
        {"pop {r4, pc}: 1+N+P", {0xBD10}, 5},
        {"ldmia.w sp!, {r3, r4, r5, lr}: 1+N", {0xE8BD, 0x4038}, 5},
        {"ldmia.w sp!, {r4, r5, pc}: 1+N+P", {0xE8BD, 0x8030}, 6},
        {"ldr.w pc, [sp], #4: blocking", {0xF85D, 0xFB04}, 5},
        {"tbb [pc, r0]", {0xE8DF, 0xF000}, 6},
        {"b .: 1+P", {0xE7FE}, 3},
        {"bl: 1+P", {0xF7FF, 0xFFFE}, 3},
        {"bx lr: 1+P", {0x4770}, 3},
        {"bne: 1+P taken, 1 not", {0xD1FE}, 3, 2},
        {"cbz r0: 1+P taken, 1 not", {0xB100}, 3, 2},
        {"movs r0, #1; bne", {0x2001, 0xD1FE}, 4, 2},
        {"bne; movs r0, #1: the branch does not end the block", {0xD1FE, 0x2001}, 4, 0},
        {"mul.w r0, r1, r2", {0xFB01, 0xF002}, 1},
        {"mla r0, r1, r2, r3", {0xFB01, 0x3002}, 2},
        {"smull r0, r1, r2, r3: 3 to 5", {0xFB82, 0x0103}, 4},
        {"udiv r0, r1, r2: 2 to 12", {0xFBB1, 0xF0F2}, 7},
        {"nop", {0xBF00}, 1},
    };
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(c.what);
        const BlockCost b = cost(Core::cortex_m3, bytes_of_halves(c.code));
        EXPECT_EQ(b.total(), c.cycles);
        EXPECT_EQ(b.untaken_saving, c.untaken_saving);
    }
    EXPECT_TRUE(cost(Core::cortex_m3, bytes_of_halves({0xE7FE})).endless);
}

// UM10360 chapter 5: a jump to a line neither buffered nor prefetched stalls for the flash
// access (FLASHTIM + 1 cycles, 5 at 100 MHz), less the cycle the core counts itself.
TEST(CycleModelFlashAccelerator, StallsOnlyWhenAJumpOrReadMissesTheBufferedLines) {
    constexpr unsigned kAccess = 5;
    FlashAccelerator a;
    EXPECT_EQ(a.fetch(0x1000, 8, false, kAccess), 4u) << "a jump into a cold line";
    EXPECT_EQ(a.fetch(0x1008, 8, false, kAccess), 0u) << "a jump within the buffered line";
    EXPECT_EQ(a.fetch(0x1010, 40, true, kAccess), 0u) << "sequential: prefetched, and the lines it runs into";
    EXPECT_EQ(a.fetch(0x1030, 4, false, kAccess), 0u) << "the last line the block above ran into is buffered";
    EXPECT_EQ(a.data_read(0x2000, kAccess), 4u) << "a literal in a line not buffered";
    EXPECT_EQ(a.data_read(0x2004, kAccess), 0u);

    // Eight buffers: eight lines stay, a ninth evicts the least recently used.
    FlashAccelerator b;
    for (std::uint32_t line = 0; line < FlashAccelerator::kBuffers; ++line)
        EXPECT_EQ(b.fetch(0x4000 + 16 * line, 2, false, kAccess), 4u);
    for (std::uint32_t line = 0; line < FlashAccelerator::kBuffers; ++line)
        EXPECT_EQ(b.fetch(0x4000 + 16 * line, 2, false, kAccess), 0u) << "line " << line;
    EXPECT_EQ(b.fetch(0x5000, 2, false, kAccess), 4u);
    EXPECT_EQ(b.fetch(0x4000, 2, false, kAccess), 4u) << "the least recently used line went";
    EXPECT_EQ(b.fetch(0x4070, 2, false, kAccess), 0u) << "the most recent ones stayed";

    // FLASHTIM = 0: one-cycle flash, never a stall.
    FlashAccelerator c;
    EXPECT_EQ(c.fetch(0x8000, 2, false, 1), 0u);
    EXPECT_EQ(c.data_read(0x9000, 1), 0u);
}

// Loops fetch the same lines again and again: the buffers must age exactly as a plain
// least-recently-used list of eight lines does, whatever shortcut a repeat takes. Blocks
// of one to four lines from a few loops, mixed with jumps elsewhere and literal reads.
TEST(CycleModelFlashAccelerator, AgesTheLinesAsALeastRecentlyUsedListOfEight) {
    constexpr unsigned kAccess = 5;
    std::list<std::uint32_t> lru;  // most recent first
    const auto touch = [&](std::uint32_t line) {
        const auto it = std::find(lru.begin(), lru.end(), line);
        const bool hit = it != lru.end();
        if (hit) lru.erase(it);
        lru.push_front(line);
        if (lru.size() > FlashAccelerator::kBuffers) lru.pop_back();
        return hit;
    };
    FlashAccelerator a;
    std::mt19937 random(12);
    std::uint64_t stalls = 0;
    for (int step = 0; step < 20000; ++step) {
        const std::uint32_t loop = random() % 12;
        const std::uint32_t address = 0x2000 + loop * 0x34 + (random() % 3) * 2;
        const std::uint32_t bytes = 2 + (random() % 4) * 14;
        const int repeats = 1 + static_cast<int>(random() % 4);
        for (int r = 0; r < repeats; ++r) {
            const bool sequential = r == 0 && random() % 4 == 0;
            const std::uint32_t first = address / 16, last = (address + bytes - 1) / 16;
            const bool hit = touch(first);
            for (std::uint32_t line = first + 1; line <= last; ++line) touch(line);
            const unsigned expected = hit || sequential ? 0u : kAccess - 1;
            ASSERT_EQ(a.fetch(address, bytes, sequential, kAccess), expected) << "step " << step << " repeat " << r;
            stalls += expected;
        }
        if (random() % 3 == 0) {
            const std::uint32_t literal = 0x2000 + (random() % 40) * 8;
            ASSERT_EQ(a.data_read(literal, kAccess), touch(literal / 16) ? 0u : kAccess - 1) << "step " << step;
        }
    }
    EXPECT_GT(stalls, 0u) << "the sequence never missed: it shows nothing";
}

}  // namespace
