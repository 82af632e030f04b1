// Where the host build's board keeps its flash and SRAM, for the tests that build tiny images
// for it (elf_builder.h): the two boards' memory maps (docs/porting.md).
#pragma once

#include <cstdint>

#include "board/host/host.h"

namespace emu_test {

inline constexpr sim::Board kBoard = host_board();
inline constexpr bool kSam7x = kBoard == sim::Board::sam7x;
inline constexpr std::uint32_t kFlash = kSam7x ? 0x00100000u : 0x00000000u;
inline constexpr std::uint32_t kRam = kSam7x ? 0x00200000u : 0x10000000u;
inline constexpr std::uint32_t kFlashSize = kSam7x ? 256u * 1024u : 512u * 1024u;
// The first address past the vector table, where a tiny image's program goes.
inline constexpr std::uint32_t kProgram = kFlash + (kSam7x ? 0x40u : 0x100u);

}  // namespace emu_test
