// The delay function's loops skipped: the time they would take passes on the machine's
// clock at once, and what the loops leave behind (globals, the SysTick flag) is as they
// would leave it. emulated_board.h says which way each board's image waits.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sim/board/machine.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulated_board.h"

namespace sim::emu {

// The guest's memory as the CPU sees it, a word at a time.
struct GuestWords {
    std::function<std::optional<std::uint32_t>(std::uint32_t address)> read;
    std::function<void(std::uint32_t address, std::uint32_t value)> write;
};

// A pause of `milliseconds` (at least one) at the core clock; the loop's globals as it
// leaves them. An error if the image lacks a global the skip needs.
std::optional<std::string> skip_counted_globals(Machine& machine, const DelayFastForward& delay, const ElfImage& image,
                                                const GuestWords& memory, std::uint32_t milliseconds);

// `ticks` wraps of SysTick, as a polling loop sees them: a flag already set ends the first at
// once; the loop's last read clears the flag. An error if SysTick is stopped (the loop would
// never end).
std::optional<std::string> skip_systick_wraps(Machine& machine, const DelayFastForward& delay, std::uint32_t ticks);

}  // namespace sim::emu
