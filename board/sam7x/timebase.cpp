// AT91SAM7X timebase: uncalibrated count-down loops and crystal-derived millisecond loops.
//
// Every pass calls hw::busy_pass(), so the optimiser keeps each pass and the host build
// can count them.
#include "board/sam7x/board.h"
#include "board/common/hw.h"

extern "C" {

unsigned long crystal = 18432000;
unsigned long x = 0;
unsigned long y = 0;

namespace {

// `steps` passes of the inner loop. The counts assume 13 cycles a pass: 18,432,000 / 5000 =
// 3686 passes a millisecond at the 47.9232 MHz master clock. In C the pass would reload x
// through the memory clobber that keeps it, 20 cycles and delay_ms(1000) lasting 1.54 s,
// so on the chip the pass is written out, each instruction fetched from flash with its wait
// state (FWS = 1: two cycles a fetch; ARM7TDMI TRM 6.2, 6.5): SUBS 1S (2), a no-op 1S (2), a
// move with a register-given shift 1S+1I (3), the taken BNE 2S+1N (6).
void inner_passes(unsigned long steps) {
#if defined(TFT32_HOST)
    for (unsigned long i = 0; i < steps; ++i) hw::busy_pass();
#else
    if (steps == 0) return;
    unsigned long zero = 0;
    __asm__ volatile(
        "1:\n\t"
        "subs %[steps], %[steps], #1\n\t"
        "nop\n\t"
        "mov %[zero], %[zero], lsl %[zero]\n\t"
        "bne 1b"
        : [steps] "+r"(steps), [zero] "+r"(zero)
        :
        : "cc");
#endif
}

// One pass of `crystal / divisor` inner steps, at least one pass, y counting the passes.
void crystal_delay(unsigned long passes, unsigned long divisor) {
    do {
        x = crystal / divisor;
        inner_passes(x);
        ++y;
    } while (y < passes);
    y = 0;
}

}  // namespace

void delay_ms(unsigned long b) { crystal_delay(b, 5000); }
void delay_us(unsigned long a) { crystal_delay(a, 50000000); }
void delay_s(unsigned long c) { crystal_delay(c, 5); }

void Delay(void) {
    for (int i = 0; i < 2000000; ++i) {
        hw::busy_pass();
    }
}

}  // extern "C"
