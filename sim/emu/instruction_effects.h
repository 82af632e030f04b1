// What each instruction of a translated block does to the state the emulator reasons
// about without watching every instruction: the registers it may write, whether it may
// set the condition flags, its condition, and the data access it makes and how its
// address is formed. The emulator uses it to place a peripheral access at its
// instruction, and to tell which conditional instructions ran, from the registers and
// flags it reads at that access or at the block's edges (emulator.cpp).
//
// Every answer errs on the safe side: an encoding not decoded here writes every
// register, sets the flags and, if it may touch memory, has an address not computable,
// so that a block holding it is watched instruction by instruction.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/emu/cycle_model.h"

namespace sim::emu {

struct DataAccess {
    enum class Kind : std::uint8_t { none, load, store, unknown };  // unknown: either, or both (SWP)
    Kind kind = Kind::none;
    std::uint8_t size = 0;   // bytes of each access
    std::uint8_t count = 0;  // accesses (LDM, STM, PUSH, POP: registers; LDRD, STRD: 2)
    // The address: base register (+ or -) the immediate or the index register shifted left;
    // before the update when not `indexed` (post-indexed). For a multiple transfer, the
    // lowest address is base + offset.
    std::int8_t base = -1, index = -1;
    std::uint8_t shift = 0;
    bool subtract = false;
    bool indexed = true;
    std::int32_t offset = 0;
    bool computable = false;  // false: the address comes from a form not decoded here
    // Its address is fixed by the block itself and lies outside every peripheral
    // (rule_out_fixed_addresses, block_plan.h).
    bool outside_peripherals = false;

    // Through SP or PC (literals): never a peripheral register on these boards' firmware.
    bool stack_or_literal() const { return base == 13 || base == 15; }
};

struct InstructionEffects {
    std::uint16_t offset = 0;  // bytes from the block's start
    std::uint8_t length = 4;
    std::uint8_t condition = 0xE;  // ARM condition field; Thumb: the IT block's condition
    bool sets_flags = true;
    std::uint16_t writes = 0xFFFF;  // registers it may write, bit n for rn
    DataAccess access;
    // ARM B and BL: where they go, from the instruction's own address.
    bool direct_branch = false;
    std::int32_t branch_offset = 0;
};

// The instructions of the block `code` (`size` bytes) as the core runs them.
std::vector<InstructionEffects> instruction_effects(Core core, const std::uint8_t* code, std::uint32_t size);

}  // namespace sim::emu
