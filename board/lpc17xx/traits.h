/// @file
/// What the portable firmware may know of the LPC17xx board beyond the port operations of
/// board/common/port.h: which board it is, how the controller is identified, and the
/// start-up calls of its clock and timebase. Reached as "board/traits.h" by the build of
/// this board.
#pragma once

#define family_lpc17xx 1  ///<defined in the build of this board

/// Two identification reads: the first may come too early after the reset pulse.
#define TFTLCD_IDENTIFICATION_READS 2

#ifdef __cplusplus
extern "C" {
#endif
/// Clock set-up run by the reset handler before the C runtime starts.
void SystemInit(void);
/// Starts SysTick with a one-microsecond period; delay_ms and delay_us need it.
void Delay_init(void);
#ifdef __cplusplus
}
#endif

/// What an application calls first in main, on either board: here the SysTick timebase
/// (the reset handler has already set up the clocks).
static inline void tft32_board_start(void) { Delay_init(); }
