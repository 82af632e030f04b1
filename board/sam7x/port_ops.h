// The AT91SAM7X's port operations, inline (board/common/port.h declares what they do): the
// data lines on PIOB, the control pins on PIOA, each step one store to a set, clear or
// output-enable register.
#pragma once

#include "board/common/hw.h"
#include "board/sam7x/pins.h"
#include "board/sam7x/registers.h"

namespace port {

namespace sam7x_bus {
constexpr uint32_t kDataOutputEnable = sam7x::pio::PIOB_BASE + sam7x::pio::OER;
constexpr uint32_t kDataSet = sam7x::pio::PIOB_BASE + sam7x::pio::SODR;
constexpr uint32_t kDataClear = sam7x::pio::PIOB_BASE + sam7x::pio::CODR;
constexpr uint32_t kControlSet = sam7x::pio::PIOA_BASE + sam7x::pio::SODR;
constexpr uint32_t kControlClear = sam7x::pio::PIOA_BASE + sam7x::pio::CODR;
constexpr uint32_t kDataPins = TFTLCD_DATA_MASK << LCD_OFFSET;
}  // namespace sam7x_bus

// Makes the data lines outputs, then sets the new ones and clears the rest: between the two
// writes the lines show old | new, with WR high.
[[gnu::always_inline]] inline void send(unsigned short byte) {
    using namespace sam7x_bus;
    const uint32_t value = static_cast<uint32_t>(byte) << LCD_OFFSET;
    hw::write32(kDataOutputEnable, kDataPins);
    // (value & pins) ^ pins is ~value & pins in one EOR once the mask sits in a register.
    hw::write32(kDataSet, value & kDataPins);
    hw::write32(kDataClear, (value & kDataPins) ^ kDataPins);
}

// A run of data words: after its first send, each further word with the same stores as
// send. On the chip the set and clear stores of a word are one STM: SODR and CODR lie
// next to each other, and an STM stores its lowest register to the lowest address first
// (ARM7TDMI TRM 6.10), so SODR still comes before CODR, one fetch fewer a word.
struct SendRun {};
[[gnu::always_inline]] inline SendRun send_run_begin() { return {}; }

[[gnu::always_inline]] inline void send_in_run(SendRun, unsigned short byte) {
#if defined(TFT32_HOST)
    send(byte);
#else
    using namespace sam7x_bus;
    const uint32_t value = static_cast<uint32_t>(byte) << LCD_OFFSET;
    hw::write32(kDataOutputEnable, kDataPins);
    // Explicit register variables: the STM's register list is in register order, so the set
    // value must sit in the lower register.
    register uint32_t set_pins __asm__("r2") = value & kDataPins;
    register uint32_t clear_pins __asm__("r3") = (value & kDataPins) ^ kDataPins;
    __asm__ volatile("stmia %[base], {%[set], %[clear]}"
                     :
                     : [base] "r"(kDataSet), [set] "r"(set_pins), [clear] "r"(clear_pins)
                     : "memory");
    static_assert(kDataClear == kDataSet + 4, "CODR follows SODR");
#endif
}

[[gnu::always_inline]] inline void control_high(uint32_t pins) { hw::write32(sam7x_bus::kControlSet, pins); }
[[gnu::always_inline]] inline void control_low(uint32_t pins) { hw::write32(sam7x_bus::kControlClear, pins); }

// Between the WR stores. On the chip none is needed: a store to the PIO takes a flash
// fetch of two cycles and a peripheral-bus data phase of two, so the WR-high store comes
// four cycles (84 ns at 47.9 MHz) after the WR-low store, past the 50 ns that WR low must
// last; WR high lasts at least the three data stores of the next write. The PC build keeps
// the one no-op of the write-strobe pause, which its virtual clock counts.
[[gnu::always_inline]] inline void strobe_pause() {
#if defined(TFT32_HOST)
    hw::nop();
#endif
}

// The data stores of a pixel burst need no pause of their own.
[[gnu::always_inline]] inline void lane_pause() {}

}  // namespace port
