// The translated blocks as the emulator decodes them once: what each costs, how its run is
// followed (block_plan.h), which peripheral accesses each of its instructions could make,
// and the cache that finds a block again at the next entry (by address, through the block
// that led to it last time, and, in SRAM, only while its bytes are unchanged).
//
// The run loop (emulator.cpp) charges a block's figures; the placement of peripheral
// accesses (access_placement.h) reads its table.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <vector>

#include "sim/emu/block_plan.h"
#include "sim/emu/cycle_model.h"

namespace sim::emu {

// The placement table of a block: per instruction, the peripheral accesses it could make,
// one bit per load or store of 1, 2 or 4 bytes, and two marks.
inline constexpr std::uint8_t kRivalled = 0x80;  // a later instruction could make the same one
inline constexpr std::uint8_t kSeveral = 0x40;   // it makes more than one access (LDM, STM)
// A peripheral access's bit; 0 for a size no instruction makes.
constexpr std::uint8_t placement_bit(bool load, unsigned size) {
    const unsigned shift = size == 1 ? 0u : size == 2 ? 1u : size == 4 ? 2u : 8u;
    return shift > 2 ? 0 : static_cast<std::uint8_t>(1u << (shift + (load ? 0u : 3u)));
}

// A translated block as decoded once: its costs, how to follow it, and (in SRAM) its bytes,
// to see the code rewritten.
struct TranslatedBlock {
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;
    // What each run of the block reads first, together.
    std::uint32_t size = 0, count = 0, total_cycles = 0;
    // Cycles off when the run goes on at the next instruction: a conditional branch that
    // ended the block, charged as taken, was not.
    std::uint32_t fall_through_saving = 0;
    bool watched = false;    // a code hook sees each of its instructions
    bool stale = false;      // an access it could not place: decoded anew, watched
    bool hooked = false;     // watched, and its hook is in place
    bool in_ram = false;     // `ram_code` holds its bytes
    bool lpc_flash = false;  // fetched through the LPC17xx flash accelerator
    // Its end is charged without the flags: no condition after its last flag setter is
    // judged there.
    bool plain_end = false;
    // Its start needs nothing but the clock: no flags to read, no conditions to judge, not
    // an endless loop.
    bool plain_start = false;
    // Per instruction, and past the last: the registers written from it to the block's end.
    // One that none from the run's cursor on writes is read once for the rest of the run.
    std::vector<std::uint16_t> written_from;
    // The conditions judged at its end (ARM7TDMI), each with the cycles it costs less when
    // it fails, summed once at decoding. None listed when there are more than fit (the run
    // loop judges them from the plan).
    struct ExitCondition {
        std::uint16_t index;
        std::uint8_t condition;
        std::uint16_t saving;
    };
    static constexpr std::size_t kListedExits = 4;
    std::array<ExitCondition, kListedExits> exits{};
    std::uint8_t exit_count = 0;
    bool exits_listed = false;
    // The placement table (placement_bit, kRivalled, kSeveral).
    std::vector<std::uint8_t> placement;
    // The block that followed it last, while the cache's generation was as then.
    TranslatedBlock* successor = nullptr;
    std::uint32_t successor_address = kNoAddress;
    std::uint64_t successor_generation = 0;
    BlockCost cost;
    BlockPlan plan;
    std::vector<std::uint8_t> ram_code;
    std::uint32_t instructions() const { return count; }
};

// What decoding a block needs to know of where it lies.
struct BlockSite {
    Core core;
    std::uint32_t address;
    MemoryTiming fetch;              // the timing of the memory it is fetched from
    bool in_ram = false;             // in SRAM: its bytes are kept to see them rewritten
    bool lpc_flash = false;          // fetched through the LPC17xx flash accelerator
    LiteralReader flash_literal;     // the words of memory that cannot change
    const AddressRanges* peripherals;
};

// Decodes the block of `code` at `site`. `must_watch` says, from its plan, whether a code hook
// is to see each of its instructions.
TranslatedBlock decode_block(const BlockSite& site, std::vector<std::uint8_t> code,
                             const std::function<bool(const BlockPlan&)>& must_watch);

// The blocks decoded so far, by address.
class BlockCache {
public:
    BlockCache() : recent_(kRecentBlocks) {}

    // The block last met at `address` with `size` bytes, in flash and not stale: the hook's
    // quick path. Null otherwise.
    TranslatedBlock* recent(std::uint32_t address, std::uint32_t size) const {
        const RecentBlock& r = recent_[slot(address)];
        if (r.address == address && r.size == size && !r.block->stale && !r.block->in_ram) return r.block;
        return nullptr;
    }

    // The block last met at `address` with `size` bytes, in SRAM and not stale, whose bytes
    // are as `in_ram` (the memory there now) holds them. Null otherwise.
    TranslatedBlock* recent_in_ram(std::uint32_t address, std::uint32_t size, const std::uint8_t* in_ram) const {
        const RecentBlock& r = recent_[slot(address)];
        if (in_ram && r.address == address && r.size == size && !r.block->stale && r.block->in_ram &&
            std::memcmp(r.block->ram_code.data(), in_ram, size) == 0)
            return r.block;
        return nullptr;
    }

    // `previous` (which may be null) was followed by the block at `address` last time, and
    // no block has been forgotten since: its successor is the one met there then.
    bool links_to(const TranslatedBlock* previous, std::uint32_t address) const {
        return previous && previous->successor_address == address && previous->successor_generation == generation_;
    }
    // That successor, if Unicorn translated the same block again, in flash and not stale.
    static TranslatedBlock* successor(const TranslatedBlock& previous, std::uint32_t size) {
        TranslatedBlock* known = previous.successor;
        return known->size == size && !known->stale && !known->in_ram ? known : nullptr;
    }

    void link(TranslatedBlock& previous, TranslatedBlock& next, std::uint32_t address) const {
        previous.successor = &next;
        previous.successor_address = address;
        previous.successor_generation = generation_;
    }

    // The block at `address` with `size` bytes, not stale, whose bytes (for one in SRAM:
    // `in_ram`, its bytes now) are as when it was decoded. Null if none is.
    TranslatedBlock* find(std::uint32_t address, std::uint32_t size, const std::uint8_t* in_ram);
    // Keeps `block`, in place of any block at `address`.
    TranslatedBlock& store(std::uint32_t address, TranslatedBlock block);

    void forget_all();
    // The blocks whose bytes hold `address`.
    void forget_containing(std::uint32_t address);

    // Moves on whenever a block is forgotten: a successor link holds only within one
    // generation.
    std::uint64_t generation() const { return generation_; }
    std::size_t size() const { return blocks_.size(); }

private:
    struct RecentBlock {
        std::uint32_t address = TranslatedBlock::kNoAddress;
        std::uint32_t size = 0;
        TranslatedBlock* block = nullptr;
    };
    // The blocks met last, by address (a half-word's index, direct-mapped: the whole code
    // of these images without a clash): most blocks run again and again.
    static constexpr std::size_t kRecentBlocks = 1u << 16;
    static std::size_t slot(std::uint32_t address) { return (address >> 1) % kRecentBlocks; }

    std::unordered_map<std::uint32_t, TranslatedBlock> blocks_;
    std::vector<RecentBlock> recent_;
    std::uint64_t generation_ = 1;
};

}  // namespace sim::emu
