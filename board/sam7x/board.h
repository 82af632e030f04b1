// AT91SAM7X board: pin assignment of the display bus and the board's own timebase.
#pragma once

#include "board/common/port.h"
#include "board/sam7x/pins.h"
#include "board/sam7x/traits.h"

#ifdef __cplusplus
extern "C" {
#endif

// Crystal frequency in Hz from which the delay loops derive their counts.
extern unsigned long crystal;
// Scratch counters of the delay loops: x the inner count of a pass, y the passes.
extern unsigned long x;
extern unsigned long y;

void delay_s(unsigned long c);
void Delay(void);

#ifdef __cplusplus
}
#endif
