// LPC17xx board: pin assignment of the display bus and the SysTick timebase.
#pragma once

#include <stdint.h>

#include "board/common/port.h"
#include "board/lpc17xx/pins.h"
#include "board/lpc17xx/traits.h"

#ifdef __cplusplus
extern "C" {
#endif

// Core clock in Hz, kept by the device support.
extern uint32_t SystemCoreClock;
void SystemCoreClockUpdate(void);

#ifdef __cplusplus
}
#endif
