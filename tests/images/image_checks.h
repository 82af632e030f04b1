// The checks every linked firmware image must pass, on what the ELF reader gives: its
// sections, symbols and mapping symbols. Each returns the faults it finds (empty: passed),
// and takes the contents as plain data so that a test can hand it a broken copy.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <vector>

#include "sim/emu/elf_image.h"

namespace tests::images {

using Faults = std::vector<std::string>;

struct ImageContents {
    std::vector<sim::emu::Section> sections;
    std::vector<sim::emu::Symbol> symbols;
    std::vector<sim::emu::MappingSymbol> mapping;

    static ImageContents of(const sim::emu::ElfImage& image);
    const sim::emu::Symbol* find(const std::string& name) const;
    const sim::emu::Section* section(const std::string& name) const;
};

struct Stack {
    std::string prefix;  // __stack_usr: the bounds are <prefix>_start__ and <prefix>_end__
    std::uint32_t size = 0;
};

// What the checks need to know of a board: its memories, stacks and exception handlers.
struct BoardLayout {
    std::string name;
    std::uint32_t flash_start = 0, flash_end = 0;
    std::uint32_t ram_start = 0, ram_end = 0;
    std::vector<Stack> stacks;
    std::vector<std::string> handlers;       // in vector-table order (LPC17xx: from vector 1)
    std::vector<std::string> more_symbols;   // further symbols a debugger relies on
    std::vector<std::string> showcase_handlers;  // the showcase's own, told apart by the PC too
    bool cortex_m = false;                   // vectors as addresses (LPC17xx) or as instructions (SAM7X)
    std::uint32_t sram_code_limit = 0;       // most bytes of .ramfunc, the code run from SRAM; 0: none
};

const BoardLayout& sam7x_layout();
const BoardLayout& lpc17xx_layout();

// No function that allocates, frees or grows a heap is linked.
Faults heap_allocators(const ImageContents& image);
// No instruction of an architecture later than ARMv4T (the ARM7TDMI).
Faults later_instructions(const ImageContents& image);
// LPC17xx: words 0-7 sum to 0, word 0 is the top of the main stack, words 1-6 are the
// handlers as Thumb addresses in flash. SAM7X: each of the 8 vectors, run from the mirror
// at address 0, reaches its handler in the flash.
Faults vector_table(const ImageContents& image, const BoardLayout& board);
// Each stack has its size, lies in SRAM, is 8-byte aligned at the top and overlaps neither
// another stack nor the static data nor the code run from SRAM.
Faults stack_sizes(const ImageContents& image, const BoardLayout& board);
// The .hex and the .bin hold exactly the stored contents of the ELF.
Faults derived_files(const ImageContents& image, std::istream& hex, std::span<const std::uint8_t> bin);
// The initialiser table the start-up code walks is empty.
Faults static_initialisers(const ImageContents& image);
// Entry points, the delay that marks scenes, every handler and stack bound are named, and
// no two handlers share an address (a fault is told apart by the PC). `showcase`: the
// showcase's own (the SAM7X idle loop the emulator stops at) too.
Faults debugger_symbols(const ImageContents& image, const BoardLayout& board, bool showcase);

// Code run from SRAM: only .ramfunc, executable and stored in flash, within the span
// [__ramfunc_start__, __ramfunc_end__) of SRAM that the reset handler fills from
// __ramfunc_load__ in flash, word-aligned, and no larger than the board allows (a board
// without a limit runs no code from SRAM).
Faults sram_code_section(const ImageContents& image, const BoardLayout& board);
// The reset handler copies that span: three PC-relative loads of __ramfunc_load__,
// __ramfunc_start__ and __ramfunc_end__, then a loop that compares the destination with
// the end, moves a word from the source to the destination, both pointers advancing by 4,
// and branches back on a condition.
Faults sram_code_copied(const ImageContents& image);

}  // namespace tests::images

namespace tests::images {

// The static RAM (.data and .bss input sections) that the objects of `archive` (a library's
// file name, such as libtft32_unicode_lpc17xx.a) take in the image, read from its linker map:
// only what was linked, not the discarded sections listed before the memory map.
std::uint32_t static_ram_of_archive(std::istream& map, const std::string& archive);

}  // namespace tests::images
