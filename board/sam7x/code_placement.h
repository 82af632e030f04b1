// Where the AT91SAM7X board places code. Reached as "board/code_placement.h" by every
// firmware unit of this board (board/common/port.h includes it).
//
// TFT32_RAMFUNC before a function's definition runs it from SRAM: the flash needs a wait
// state at the full clock (MC_FMR.FWS = 1), so every fetch from it takes two cycles, one
// from SRAM. The linker script gathers the functions into .ramfunc, stored in flash and
// copied to SRAM by the reset handler before any C++ runs; LowLevelInit runs before that
// copy and must not call one. noinline keeps the function whole in SRAM rather than
// copied into its callers in flash. The host build compiles it away.
#pragma once

#if defined(TFT32_HOST)
#define TFT32_RAMFUNC
#else
#define TFT32_RAMFUNC __attribute__((section(".ramfunc"), noinline))
#endif

// The single-pixel write (tftlcd_write_pixel) runs from SRAM: a loop in the flash calls it
// rather than copy its stores inline.
#define TFT32_PIXEL_WRITE_FROM_SRAM 1
