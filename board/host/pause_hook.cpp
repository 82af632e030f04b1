// Scene marks for the host runner: every delay_ms call is reported to the machine before
// its pause, and every tft32_snapshot with its name. Linked with
// -Wl,--wrap=delay_ms,--wrap=delay,--wrap=wait_delay,--wrap=tft32_snapshot.
//
// The count-down loops of the bring-up (delay, wait_delay) are made at once too: the same
// pass count and clock as their loops, without a call into the machine per pass, which was
// most of a host run's time.
//
// On the SAM7X the pause is a count of busy passes in globals of the timebase; the runner
// makes them at once, leaving the clock, the pass count and the globals as the loop leaves
// them (the emulator skips the image's loop the same way). The LPC17xx's pause waits for
// 1000 SysTick wraps a millisecond: the machine makes those reads of CTRL at once.
#include <cstring>
#include <string>

#include "board/host/host.h"

#if defined(family_lpc17xx)
#include "board/lpc17xx/registers.h"
#endif

extern "C" {
void __real_delay_ms(unsigned long ms);
void __real_delay(int cnt);
void __real_wait_delay(int count);
void __real_tft32_snapshot(const char* name);
}

#if defined(family_AT91SAM7X)
extern "C" {
extern unsigned long crystal, x, y;
}

namespace {
// crystal_delay(ms, 5000): passes of crystal / 5000 steps, at least one, y counting them.
constexpr unsigned long kMillisecondDivisor = 5000;

void batched_delay_ms(sim::Machine& m, unsigned long ms) {
    const unsigned long outer = y + 1u > ms ? 1u : ms - y;
    x = crystal / kMillisecondDivisor;
    m.batch_busy_passes(std::uint64_t{outer} * x);
    y = 0;
}
}  // namespace
#endif

extern "C" void __wrap_delay_ms(unsigned long ms) {
    sim::Machine* m = sim::Machine::current();
    if (m) m->pause(ms);
#if defined(family_AT91SAM7X)
    if (m) {
        batched_delay_ms(*m, ms);
    } else {
        __real_delay_ms(ms);
    }
#else
    if (m) {
        // As the loop counts: ms * 1000 in unsigned 32-bit arithmetic.
        m->poll_until_set(lpc17xx::systick::CTRL, lpc17xx::systick::CTRL_COUNTFLAG, static_cast<std::uint32_t>(ms) * 1000u);
    } else {
        __real_delay_ms(ms);
    }
#endif
    if (m) m->pause_ended();
}

extern "C" void __wrap_delay(int cnt) {
    sim::Machine* m = sim::Machine::current();
    if (!m) return __real_delay(cnt);
    // As the loop counts: the shift in unsigned 32-bit arithmetic.
    m->batch_busy_passes(static_cast<std::uint32_t>(cnt) << DELAY_2N);
}

extern "C" void __wrap_wait_delay(int count) {
    sim::Machine* m = sim::Machine::current();
    if (!m) return __real_wait_delay(count);
    if (count > 0) m->batch_busy_passes(static_cast<std::uint64_t>(count));
}

extern "C" void __wrap_tft32_snapshot(const char* name) {
    sim::Machine* m = sim::Machine::current();
    if (!m) return __real_tft32_snapshot(name);
    // As the emulator reads it: the first 64 characters.
    m->snapshot(name ? std::string(name, ::strnlen(name, 64)) : std::string());
}
