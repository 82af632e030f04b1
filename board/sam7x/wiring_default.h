// The AT91SAM7X board's display bus as the board is wired: D0-D15 on PB0-PB15, CS, RS, WR
// and RD on PA26-PA29 (no reset line). An application's wiring header (CMake variable
// TFT32_WIRING, docs/wiring.md) may define any of these first; what it leaves undefined
// keeps its place here. Plain macros: the firmware, C code and the host programs (the
// simulator's board model) read the same numbers.
#pragma once

// The bit of PIOB that carries D0; D1-D15 follow on the fifteen bits above it.
#ifndef TFT32_SAM7X_D0
#define TFT32_SAM7X_D0 0
#endif
// Bits of PIOA.
#ifndef TFT32_SAM7X_CS
#define TFT32_SAM7X_CS 26
#endif
#ifndef TFT32_SAM7X_RS
#define TFT32_SAM7X_RS 27
#endif
#ifndef TFT32_SAM7X_WR
#define TFT32_SAM7X_WR 28
#endif
#ifndef TFT32_SAM7X_RD
#define TFT32_SAM7X_RD 29
#endif
