// Where the LPC17xx board places code. Reached as "board/code_placement.h" by every
// firmware unit of this board (board/common/port.h includes it).
//
// TFT32_RAMFUNC is empty: this board keeps all its code in flash, and its linker script
// has no section for code in SRAM.
#pragma once

#define TFT32_RAMFUNC

// The single-pixel write runs from the flash like every loop that could copy it inline.
#define TFT32_PIXEL_WRITE_FROM_SRAM 0
