// Translated blocks as decoded once (what the run loop charges and the placement reads), and
// the cache that finds them again: by address, through the block that led to one last time,
// and in SRAM only while the bytes are as decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/emu/translated_blocks.h"
#include "tests/emu/elf_builder.h"

namespace {

using emu_test::ElfBuilder;
using sim::emu::BlockCache;
using sim::emu::BlockPlan;
using sim::emu::BlockSite;
using sim::emu::Core;
using sim::emu::TranslatedBlock;

const sim::emu::AddressRanges kPeripherals{{0xFFFFF000u, 0xFFFFFFFFu}};

TranslatedBlock decode(Core core, std::vector<std::uint8_t> code, bool must_watch = false, std::uint32_t at = 0x100) {
    const BlockSite site{core, at, sim::emu::MemoryTiming{}, false, false,
                         [](std::uint32_t) { return std::optional<std::uint32_t>{}; }, &kPeripherals};
    return sim::emu::decode_block(site, std::move(code), [&](const BlockPlan&) { return must_watch; });
}

TEST(TranslatedBlocks, DecodingSumsWhatEachRunCharges) {
    struct Case {
        const char* what;
        Core core;
        std::vector<std::uint8_t> code;
        bool must_watch;
        bool saves_on_fall_through;  // the run going on at the next instruction costs less
        int listed_exits;            // -1: more than are listed
        bool plain_start;
    };
    const Case cases[] = {
        {"ARM: a straight block", Core::arm7tdmi, ElfBuilder::words({0xE3A01001u, 0xE5801000u, 0xE12FFF1Eu}), false,
         false, 0, true},
        {"ARM: a loop's conditional branch back", Core::arm7tdmi, ElfBuilder::words({0xE3500000u, 0x1AFFFFFDu}), false,
         true, 0, true},
        {"ARM: two conditional loads after the compare", Core::arm7tdmi,
         ElfBuilder::words({0xE3500000u, 0x15921000u, 0x05923000u, 0xE12FFF1Eu}), false, false, 2, true},
        {"ARM: more conditional loads after the compare than are listed", Core::arm7tdmi,
         ElfBuilder::words({0xE3500000u, 0x15921000u, 0x05923000u, 0x15924000u, 0x05925000u, 0x15926000u,
                            0xE12FFF1Eu}),
         false, false, -1, true},
        {"ARM: the same loads, watched", Core::arm7tdmi,
         ElfBuilder::words({0xE3500000u, 0x15921000u, 0x05923000u, 0xE12FFF1Eu}), true, false, 0, true},
        {"ARM: a condition judged from the entry flags", Core::arm7tdmi, ElfBuilder::words({0x15801000u, 0xE12FFF1Eu}),
         false, false, 0, false},
        {"ARM: an endless loop", Core::arm7tdmi, ElfBuilder::words({0xEAFFFFFEu}), false, false, 0, false},
        {"Thumb: a loop's conditional branch back", Core::cortex_m3, ElfBuilder::halves({0x2800, 0xD1FD}), false, true,
         0, true},
        {"Thumb: an endless loop", Core::cortex_m3, ElfBuilder::halves({0xE7FE}), false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TranslatedBlock b = decode(c.core, c.code, c.must_watch);
        EXPECT_EQ(b.size, c.code.size());
        EXPECT_EQ(b.count, b.plan.instructions());
        EXPECT_EQ(b.total_cycles, b.cost.total());
        EXPECT_EQ(b.watched, c.must_watch);
        EXPECT_EQ(b.fall_through_saving > 0, c.saves_on_fall_through);
        EXPECT_LT(b.fall_through_saving, b.total_cycles);
        if (c.listed_exits < 0) {
            EXPECT_FALSE(b.exits_listed);
            EXPECT_FALSE(b.plain_end);
        } else {
            EXPECT_TRUE(b.exits_listed);
            EXPECT_EQ(b.exit_count, c.listed_exits);
            EXPECT_EQ(b.plain_end, c.listed_exits == 0);
        }
        // Each listed exit saves what its instruction costs beyond a failed condition's fetch.
        for (std::uint32_t k = 0; k < b.exit_count; ++k) {
            const TranslatedBlock::ExitCondition& e = b.exits[k];
            EXPECT_LT(e.condition, 0xE);
            EXPECT_GT(e.saving, 0);
            EXPECT_EQ(e.saving + b.cost.cycles_if_skipped[e.index],
                      b.cost.cycles_before[e.index + 1] - b.cost.cycles_before[e.index]);
        }
        EXPECT_EQ(b.plain_start, c.plain_start);
    }
}

TEST(TranslatedBlocks, ThePlacementTableSaysWhichAccessEachInstructionCouldMake) {
    using sim::emu::kRivalled;
    using sim::emu::kSeveral;
    using sim::emu::placement_bit;
    const std::uint8_t store_word = placement_bit(false, 4), load_byte = placement_bit(true, 1);
    struct Case {
        const char* what;
        std::vector<std::uint32_t> code;
        std::vector<std::uint8_t> placement;
    };
    const Case cases[] = {
        {"a word store and a byte load through one base: no rivals", {0xE5801000u, 0xE5D02000u},
         {store_word, load_byte}},
        {"two word stores: the first has a rival", {0xE5801000u, 0xE5832000u},
         {static_cast<std::uint8_t>(store_word | kRivalled), store_word}},
        {"a store through SP reaches no peripheral", {0xE58D1000u, 0xE5801000u}, {0, store_word}},
        {"a store of two registers makes several", {0xE8800006u}, {static_cast<std::uint8_t>(store_word | kSeveral)}},
        {"no access", {0xE3A01001u, 0xE12FFF1Eu}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> code;
        for (std::uint32_t w : c.code)
            for (int i = 0; i < 4; ++i) code.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        EXPECT_EQ(decode(Core::arm7tdmi, code).placement, c.placement);
    }
    EXPECT_EQ(placement_bit(true, 3), 0) << "no instruction makes a 3-byte access";
}

TEST(TranslatedBlocks, EachInstructionKnowsTheRegistersWrittenFromItOn) {
    // mov r1, #1; str r1, [r0]; add r0, r0, #4
    const TranslatedBlock b = decode(Core::arm7tdmi, ElfBuilder::words({0xE3A01001u, 0xE5801000u, 0xE2800004u}));
    ASSERT_EQ(b.written_from.size(), 4u);
    EXPECT_EQ(b.written_from[0], 0b11);
    EXPECT_EQ(b.written_from[1], 0b01);
    EXPECT_EQ(b.written_from[2], 0b01);
    EXPECT_EQ(b.written_from[3], 0);
}

TEST(BlockCache, FindsABlockAgainUntilItIsForgotten) {
    BlockCache cache;
    const std::vector<std::uint8_t> code = ElfBuilder::words({0xE5801000u, 0xE12FFF1Eu});
    TranslatedBlock& a = cache.store(0x100, decode(Core::arm7tdmi, code, false, 0x100));
    TranslatedBlock& b = cache.store(0x200, decode(Core::arm7tdmi, code, false, 0x200));
    EXPECT_EQ(cache.recent(0x100, 8), &a);
    EXPECT_EQ(cache.recent(0x100, 4), nullptr) << "Unicorn translated a different block there";
    EXPECT_EQ(cache.find(0x200, 8, nullptr), &b);

    // A link from a to b holds until a block is forgotten.
    EXPECT_FALSE(cache.links_to(&a, 0x200));
    cache.link(a, b, 0x200);
    EXPECT_TRUE(cache.links_to(&a, 0x200));
    EXPECT_EQ(BlockCache::successor(a, 8), &b);
    EXPECT_EQ(BlockCache::successor(a, 4), nullptr) << "Unicorn translated a different block there";
    EXPECT_FALSE(cache.links_to(&a, 0x204));
    EXPECT_FALSE(cache.links_to(nullptr, 0x200));

    const std::uint64_t generation = cache.generation();
    cache.forget_containing(0x204);  // inside b, not a
    EXPECT_GT(cache.generation(), generation);
    EXPECT_FALSE(cache.links_to(&a, 0x200));
    EXPECT_EQ(cache.find(0x200, 8, nullptr), nullptr);
    EXPECT_EQ(cache.find(0x100, 8, nullptr), &a);
    EXPECT_EQ(cache.size(), 1u);

    // A stale block is decoded anew.
    a.stale = true;
    EXPECT_EQ(cache.recent(0x100, 8), nullptr);
    EXPECT_EQ(cache.find(0x100, 8, nullptr), nullptr);

    cache.forget_all();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.recent(0x100, 8), nullptr);
}

TEST(BlockCache, ABlockInSramHoldsOnlyWhileItsBytesAreUnchanged) {
    BlockCache cache;
    std::vector<std::uint8_t> sram = ElfBuilder::words({0xE5801000u, 0xE12FFF1Eu});
    BlockSite site{Core::arm7tdmi, 0x200000, sim::emu::MemoryTiming{}, true, false,
                   [](std::uint32_t) { return std::optional<std::uint32_t>{}; }, &kPeripherals};
    TranslatedBlock& stored =
        cache.store(0x200000, sim::emu::decode_block(site, sram, [](const BlockPlan&) { return false; }));
    EXPECT_TRUE(stored.in_ram);
    EXPECT_EQ(stored.ram_code, sram);
    EXPECT_EQ(cache.recent(0x200000, 8), nullptr) << "the quick path never vouches for SRAM";
    EXPECT_EQ(cache.recent_in_ram(0x200000, 8, sram.data()), &stored);
    EXPECT_EQ(cache.find(0x200000, 8, sram.data()), &stored);
    sram[0] ^= 0x01;  // the code rewritten
    EXPECT_EQ(cache.recent_in_ram(0x200000, 8, sram.data()), nullptr);
    EXPECT_EQ(cache.find(0x200000, 8, sram.data()), nullptr);
    sram[0] ^= 0x01;
    EXPECT_EQ(cache.recent_in_ram(0x200000, 8, sram.data()), &stored);
    EXPECT_EQ(cache.find(0x200000, 8, sram.data()), &stored);
    EXPECT_EQ(cache.recent_in_ram(0x200000, 8, nullptr), nullptr);
    // A block in flash is never the SRAM one.
    TranslatedBlock& flash = cache.store(0x100, decode(Core::arm7tdmi, sram, false, 0x100));
    EXPECT_EQ(cache.recent_in_ram(0x100, 8, sram.data()), nullptr);
    EXPECT_EQ(cache.find(0x100, 8, sram.data()), nullptr);
    EXPECT_EQ(cache.find(0x100, 8, nullptr), &flash);
}

}  // namespace
