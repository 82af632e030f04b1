// The LPC17xx board's display bus as the board is wired: D0-D7 on P0.4-P0.11, D8-D15 on
// P0.15-P0.22, CS, RS, WR and RD on P2.8-P2.11, the panel's reset on P2.13. An
// application's wiring header (CMake variable TFT32_WIRING, docs/wiring.md) may define any
// of these first; what it leaves undefined keeps its place here. Plain macros: the
// firmware, C code and the host programs (the simulator's board model) read the same
// numbers.
#pragma once

// The bits of GPIO port 0 that carry D0 and D8; each lane's seven other lines follow on
// the bits above its first.
#ifndef TFT32_LPC17XX_D0
#define TFT32_LPC17XX_D0 4
#endif
#ifndef TFT32_LPC17XX_D8
#define TFT32_LPC17XX_D8 15
#endif
// Bits of GPIO port 2.
#ifndef TFT32_LPC17XX_CS
#define TFT32_LPC17XX_CS 8
#endif
#ifndef TFT32_LPC17XX_RS
#define TFT32_LPC17XX_RS 9
#endif
#ifndef TFT32_LPC17XX_WR
#define TFT32_LPC17XX_WR 10
#endif
#ifndef TFT32_LPC17XX_RD
#define TFT32_LPC17XX_RD 11
#endif
#ifndef TFT32_LPC17XX_RST
#define TFT32_LPC17XX_RST 13
#endif
