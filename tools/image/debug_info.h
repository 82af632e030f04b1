// The debug information of code the link discarded. With -ffunction-sections and
// --gc-sections, GNU ld keeps the DWARF of every function it drops and resolves its
// addresses to 0; on a chip whose flash starts at 0 (the LPC17xx) a debugger then takes
// those functions, their scopes and their line programs for code at 0 onwards, over the
// application's own (a frame in main named after a dropped function). The step below gives
// each such entry an empty address range, in place, every byte count unchanged: the
// debugger then leaves them out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tools::image {

struct DiscardedDebugInfo {
    unsigned entries = 0;  // functions, scopes and inlined calls (DW_AT_low_pc 0 with a size)
    unsigned ranges = 0;   // range-list and address-table entries at 0 or after a base of 0
};

// Empties, in `info` (.debug_info, whose abbreviations are `abbrev`), `rnglists`
// (.debug_rnglists) and `aranges` (.debug_aranges; either may be empty), the address
// ranges that begin at 0. Returns what it emptied, or nullopt with `error` set when the
// sections are not DWARF it can read (versions 2-5, 32-bit offsets), leaving them as they
// were.
std::optional<DiscardedDebugInfo> empty_discarded_ranges(std::span<std::uint8_t> info,
                                                        std::span<const std::uint8_t> abbrev,
                                                        std::span<std::uint8_t> rnglists,
                                                        std::span<std::uint8_t> aranges, std::string& error);

// The same for the ELF file at `path`, written back into the file where anything changed.
std::optional<DiscardedDebugInfo> empty_discarded_ranges(const std::string& path, std::string& error);

}  // namespace tools::image
