// The count-down pauses every board shares: the write-strobe pause and the uncalibrated
// loops of the controller bring-up. Each pass calls hw::busy_pass(), so the optimiser keeps
// every pass and the host build can count them.
#include "board/common/hw.h"
#include "board/common/port.h"

extern "C" {

TFT32_RAMFUNC void wait(void) { hw::nop(); }

void wait_delay(int count) {
    while (count > 0) {
        hw::busy_pass();
        --count;
    }
}

void delay(int cnt) {
    // The shift is done in unsigned arithmetic: 5 << 18 is 1,310,720 passes.
    uint32_t n = static_cast<uint32_t>(cnt) << DELAY_2N;
    while (n != 0) {
        hw::busy_pass();
        --n;
    }
}

}  // extern "C"
