// Estimated CPU cycles of a straight run of instructions (one translated block).
//
// Cortex-M3: one cycle per instruction, one more per load or store (a load/store multiple,
// push or pop: one per register), two more for the branch that ends a block, which is
// assumed taken.
// ARM7TDMI (from its data sheet, simplified): data processing 1 (2 with a register-given
// shift, 3 when it writes the PC), multiply 3, long multiply 4, single load 3 (5 into the
// PC), single store 2, load multiple n + 2 (n + 4 with the PC), store multiple n + 1,
// branch and branch-exchange 3, software interrupt and coprocessor 3. Every instruction
// fetched from flash costs the flash wait states once more, and a branch twice more for
// the two fetches that refill the pipeline. Conditions that fail are counted as executed.
#pragma once

#include <cstdint>
#include <vector>

namespace sim::emu {

enum class Core { arm7tdmi, cortex_m3 };

struct BlockCost {
    // cycles_before[i]: cycles of instructions 0..i-1; the last entry is the block's total.
    std::vector<std::uint32_t> cycles_before;
    bool endless = false;  // one branch to itself: an endless empty loop
    std::uint32_t instructions() const { return static_cast<std::uint32_t>(cycles_before.size()) - 1u; }
    std::uint32_t total() const { return cycles_before.back(); }
};

// `code` holds the block's `size` bytes. `fetch_wait_states` is 0 for code in RAM.
BlockCost block_cost(Core core, const std::uint8_t* code, std::uint32_t size, unsigned fetch_wait_states);

// Length in bytes of the Thumb instruction whose first half-word is `first`.
constexpr unsigned thumb_length(std::uint16_t first) {
    return (first >> 11) >= 0x1D ? 4u : 2u;
}

}  // namespace sim::emu
