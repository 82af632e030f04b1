// Whether a run that faulted ran off the bottom of a stack. Both boards' linker scripts put
// the stacks at the bottom of SRAM, with nothing mapped below: that unmapped memory is the
// guard, and a fault whose stack pointer or access lies in the guard below a stack is that
// stack overflowing, not a stray pointer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/emu/emulator.h"

namespace sim::emu {

// How far below a stack's bottom the guard reaches: a frame of up to this many bytes that
// runs off the stack is caught as an overflow.
inline constexpr std::uint32_t kStackGuardBytes = 4096;

struct StackOverflow {
    std::string stack;       // "main", "user", ...
    std::uint32_t size = 0;  // the stack's size in bytes
    std::uint32_t below = 0; // how far below the stack's bottom the stack pointer or access went
    std::string where;       // the function that ran off it, as ElfImage::describe names it
};

// The address a fault message reports ("write to unmapped memory at 0x0FFFFEA4 (32-bit, ...").
std::optional<std::uint32_t> fault_address(const std::string& message);

// The overflow behind `outcome`, if it is one: the run faulted with `sp` or the faulting
// access in the guard below one of `stacks`.
std::optional<StackOverflow> find_stack_overflow(const Outcome& outcome, const std::vector<StackUse>& stacks,
                                                 std::uint32_t sp, const std::string& where);

// One line for the user: which stack, where, and what to do about it.
std::string describe(const StackOverflow& overflow);

}  // namespace sim::emu
