/// @file
/// What the portable firmware may know of the AT91SAM7X board beyond the port operations of
/// board/common/port.h: which board it is, how the controller is identified, and the clock
/// set-up the start-up code runs. Reached as "board/traits.h" by the build of this board.
#pragma once

#define family_AT91SAM7X 1  ///<defined in the build of this board

/// The controller is identified by one read of register 0x00.
#define TFTLCD_IDENTIFICATION_READS 1

#ifdef __cplusplus
extern "C" {
#endif
/// Clock set-up run by the reset handler before the C runtime starts.
void LowLevelInit(void);
#ifdef __cplusplus
}
#endif

/// What an application calls first in main, on either board: nothing more on this one (the
/// reset handler has set up the clocks, and the delay loops need no timer).
static inline void tft32_board_start(void) {}
