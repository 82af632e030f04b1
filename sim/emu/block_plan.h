// How the emulator follows a translated block without watching each of its instructions
// (emulator.cpp). From a block's instruction effects it works out:
// - which conditional instructions it can judge from the flags the block starts with
//   (those up to the first flag-setting instruction) and which from the flags it ends
//   with (those after the last one); an ARM7TDMI block with a condition in between, whose
//   cost depends on it, has to be watched;
// - which instruction made a peripheral access: the accesses of one run of a block come
//   in order, and an instruction that could make one (not through SP or PC) is ruled out
//   or in from its condition and its address, computed from the registers at the access.
//   That needs the address registers unchanged from the instruction to the block's end;
//   where two instructions could make the same access and the earlier cannot be judged so,
//   the block has to be watched.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "sim/emu/instruction_effects.h"

namespace sim::emu {

struct BlockPlan {
    std::vector<InstructionEffects> effects;
    // Instructions before `entry_flags_until` see the flags the block starts with; from
    // `exit_flags_from` on, the flags it ends with.
    std::uint32_t entry_flags_until = 0, exit_flags_from = 0;
    // Per instruction: a later instruction could make the same access (a rival), so this
    // one must be judged from its condition and address.
    std::vector<std::uint8_t> later_rival;
    // The block's last instruction, a conditional branch to elsewhere than the next
    // instruction: whether it was taken shows in where the run goes on. None: kNoBranch.
    static constexpr std::uint32_t kNoBranch = 0xFFFFFFFFu;
    std::uint32_t branch_by_destination = kNoBranch;
    // The conditional instructions whose cost depends on their condition, judged from the
    // flags at the block's start and at its end (the branch above apart).
    std::vector<std::uint16_t> entry_conditions, exit_conditions;
    bool needs_entry_flags = false;  // a judgement reads the flags at the block's start
    bool needs_exit_flags = false;   // ... at its end
    bool watch = false;              // follow this block instruction by instruction

    std::uint32_t instructions() const { return static_cast<std::uint32_t>(effects.size()); }
    bool condition_known(std::uint32_t i) const {
        return effects[i].condition >= 0xE || i < entry_flags_until || i >= exit_flags_from;
    }
};

// A data access that may reach a peripheral register.
inline bool may_reach_peripheral(const DataAccess& access) {
    return access.kind != DataAccess::Kind::none && !access.stack_or_literal() && !access.outside_peripherals;
}
// `access` of `size` bytes, a load or a store, could be one of this instruction's.
inline bool could_make(const DataAccess& access, bool load, unsigned size) {
    if (access.kind == DataAccess::Kind::unknown) return true;
    if (access.kind != (load ? DataAccess::Kind::load : DataAccess::Kind::store)) return false;
    return access.size == size;
}

// A literal word the code may load, read at decoding from memory that does not change while
// the image runs (the flash); nothing elsewhere.
using LiteralReader = std::function<std::optional<std::uint32_t>(std::uint32_t address)>;
// Address ranges, first and last byte.
using AddressRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Marks each access whose base register holds a literal the block itself loaded (an
// unconditional PC-relative word load) and whose bytes then lie outside `peripherals`: it
// makes no peripheral access, so it is no rival of one. (The ARM7TDMI banks r8-r14 by
// mode, which an MSR may switch unseen: only r0-r7 are followed there.)
void rule_out_fixed_addresses(std::vector<InstructionEffects>& effects, Core core, std::uint32_t block_address,
                              const LiteralReader& literal, const AddressRanges& peripherals);

// `conditions_cost`: the block's cycles depend on which conditions held (the ARM7TDMI).
BlockPlan plan_block(std::vector<InstructionEffects> effects, bool conditions_cost);

}  // namespace sim::emu
