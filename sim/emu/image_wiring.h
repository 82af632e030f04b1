// The pins a firmware image drives the display bus with, as its ELF file's absolute symbols
// tft32_wiring_* give them (board/common/wiring.h): the emulated board is wired the same way.
#pragma once

#include <optional>
#include <string>

#include "sim/board/boards.h"
#include "sim/emu/elf_image.h"

namespace sim::emu {

// The board's wiring with the image's pins on the board's two ports; the board's own where
// the image has none of the symbols (an image built before they existed). nullopt, with
// `error` saying why, for an incomplete set or one no port code could drive (a pin outside
// its port, two pins in one place): the symbols come from a file, never taken on trust.
std::optional<BusWiring> image_wiring(const ElfImage& image, Board board, std::string& error);

}  // namespace sim::emu
