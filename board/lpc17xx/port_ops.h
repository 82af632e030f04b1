// The LPC17xx's port operations, inline (board/common/port.h declares what they do): the
// data lines in two 8-bit lanes of GPIO port 0, the control pins on port 2, through the
// FIOSET, FIOCLR, FIODIR and (within a run of data words) FIOMASK and FIOPIN registers.
#pragma once

#include "board/common/hw.h"
#include "board/lpc17xx/pins.h"
#include "board/lpc17xx/registers.h"

namespace port {

namespace lpc17xx_bus {
constexpr uint32_t kDataDirection = lpc17xx::gpio::port_base(0) + lpc17xx::gpio::FIODIR;
constexpr uint32_t kDataMask = lpc17xx::gpio::port_base(0) + lpc17xx::gpio::FIOMASK;
constexpr uint32_t kDataPin = lpc17xx::gpio::port_base(0) + lpc17xx::gpio::FIOPIN;
constexpr uint32_t kDataSet = lpc17xx::gpio::port_base(0) + lpc17xx::gpio::FIOSET;
constexpr uint32_t kDataClear = lpc17xx::gpio::port_base(0) + lpc17xx::gpio::FIOCLR;
constexpr uint32_t kControlPin = lpc17xx::gpio::port_base(2) + lpc17xx::gpio::FIOPIN;
constexpr uint32_t kControlSet = lpc17xx::gpio::port_base(2) + lpc17xx::gpio::FIOSET;
constexpr uint32_t kControlClear = lpc17xx::gpio::port_base(2) + lpc17xx::gpio::FIOCLR;
constexpr uint32_t kHighLane = 0xFFu << LCD_MSB_Nibble_OFFSET;
constexpr uint32_t kLowLane = 0xFFu << LCD_LSB_Nibble_OFFSET;
constexpr uint32_t kLanes = kHighLane | kLowLane;
static_assert(kHighLane == LCD_MSB_Nibble_MASK && kLowLane == LCD_LSB_Nibble_MASK, "the two data lanes");

// Read-modify-write of FIODIR: it reads back the register itself, not pin levels, so no
// other pin's direction changes.
[[gnu::always_inline]] inline void make_outputs(uint32_t pins) {
    hw::write32(kDataDirection, hw::read32(kDataDirection) | pins);
}

// The low 16 bits of `word` placed on the two lanes: bits 0-7 on the low lane, 8-15 on
// the high one. On the chip only the lane bits count (a run writes FIOPIN with every other
// pin masked), so two instructions make it: the word shifted so that its high byte lies on
// the high lane, then its low byte inserted into the low lane (BFI).
// Lanes wired elsewhere: the same two steps where the high lane lies above the low one
// (the word shifted by D8's bit less 8, the low byte inserted at D0's bit), else the
// portable shifts and masks.
[[gnu::always_inline]] inline uint32_t lane_word(uint32_t word) {
#if defined(TFT32_HOST)
    return (word & 0xFFu) << LCD_LSB_Nibble_OFFSET | (word >> 8 & 0xFFu) << LCD_MSB_Nibble_OFFSET;
#else
    if constexpr (LCD_MSB_Nibble_OFFSET >= 8 && LCD_LSB_Nibble_OFFSET + 8 <= LCD_MSB_Nibble_OFFSET) {
        uint32_t lanes = word << (LCD_MSB_Nibble_OFFSET - 8);
        __asm__("bfi %0, %1, %2, #8" : "+r"(lanes) : "r"(word), "n"(LCD_LSB_Nibble_OFFSET));
        return lanes;
    } else {
        return (word & 0xFFu) << LCD_LSB_Nibble_OFFSET | (word >> 8 & 0xFFu) << LCD_MSB_Nibble_OFFSET;
    }
#endif
}

// A pause of five cycles made of four loads of port 2's FIOPIN, whose timing the core
// defines (Cortex-M3 TRM 3.3.2: a load takes two cycles, one when it follows a load whose
// result does not form its address); and each is a transfer on the bus of the WR stores,
// which the one-entry write buffer lets start only once the store before it has drained
// (Cortex-M3 TRM, "Write buffer"), so the store after it reaches the pin at least five bus
// cycles after the store before it. A NOP would not do: the architecture lets a core drop
// it from the pipeline. Low registers and an offset from the GPIO block's base, which the
// WR stores around it use too: four 16-bit instructions and no register of their own.
constexpr uint32_t kGpioBase = lpc17xx::gpio::port_base(0);
static_assert(kControlPin - kGpioBase < 128 && kDataPin - kGpioBase < 128, "16-bit LDR/STR offsets");
[[gnu::always_inline]] inline void five_cycle_pause() {
    uint32_t scratch;
    __asm__ volatile(
        "ldr %0, [%1, %2]\n\t"
        "ldr %0, [%1, %2]\n\t"
        "ldr %0, [%1, %2]\n\t"
        "ldr %0, [%1, %2]"
        : "=&l"(scratch)
        : "l"(kGpioBase), "I"(kControlPin - kGpioBase)
        : "memory");
}
}  // namespace lpc17xx_bus

// Makes both lanes outputs (one read-modify-write), then clears and sets the high lane,
// then the low lane.
[[gnu::always_inline]] inline void send(unsigned short byte) {
    using namespace lpc17xx_bus;
    make_outputs(kLanes);
    hw::write32(kDataClear, kHighLane);
    hw::write32(kDataSet, static_cast<uint32_t>(byte >> 8) << LCD_MSB_Nibble_OFFSET);
    hw::write32(kDataClear, kLowLane);
    hw::write32(kDataSet, static_cast<uint32_t>(byte & 0xFFu) << LCD_LSB_Nibble_OFFSET);
}

// A run of data words after a send: the lanes are outputs already, and each further word
// is one FIOPIN store with every pin of port 0 but the lanes masked (UM10360, GPIO: a pin
// whose FIOMASK bit is 1 is not changed by a write to FIOPIN), so both lanes take the new
// word at once and no other pin of the port can move. The run keeps the mask found at its
// start and puts it back at its end (send_run_end): outside a run port 0 is the
// application's as before. Nothing else runs during a run (no interrupt).
struct SendRun {
    uint32_t mask_before;
};

[[gnu::always_inline]] inline SendRun send_run_begin() {
    using namespace lpc17xx_bus;
    const SendRun run{hw::read32(kDataMask)};
    hw::write32(kDataMask, ~kLanes);
    return run;
}

[[gnu::always_inline]] inline void send_run_end(SendRun run) { hw::write32(lpc17xx_bus::kDataMask, run.mask_before); }

// The low 16 bits of `word` on the data lines, within a run.
[[gnu::always_inline]] inline void send_in_run(SendRun, uint32_t word) {
    hw::write32(lpc17xx_bus::kDataPin, lpc17xx_bus::lane_word(word));
}

// The run's first word and the run it opens: the mask first, so that the word is one
// FIOPIN store once the lanes are outputs.
[[gnu::always_inline]] inline SendRun send_opening_run(unsigned short byte) {
    const SendRun run = send_run_begin();
    lpc17xx_bus::make_outputs(lpc17xx_bus::kLanes);
    send_in_run(run, byte);
    return run;
}

[[gnu::always_inline]] inline void control_high(uint32_t pins) { hw::write32(lpc17xx_bus::kControlSet, pins); }
[[gnu::always_inline]] inline void control_low(uint32_t pins) { hw::write32(lpc17xx_bus::kControlClear, pins); }

// Between the WR stores: WR low must last 50 ns, five cycles at 100 MHz; the WR-low store's
// cycle and the five of the pause make six (60 ns). The PC build keeps the one no-op of the
// write-strobe pause, which its virtual clock counts.
[[gnu::always_inline]] inline void strobe_pause() {
#if defined(TFT32_HOST)
    hw::nop();
#else
    lpc17xx_bus::five_cycle_pause();
#endif
}

// After the WR-high store: WR high must last 50 ns too, and the next strobe may follow at
// once (a repeated word); the same six cycles, whatever comes next.
[[gnu::always_inline]] inline void strobe_recovery() {
#if !defined(TFT32_HOST)
    lpc17xx_bus::five_cycle_pause();
#endif
}

// One write strobe, then the run's next word on the lines, its FIOPIN store between two
// loads of port 2's FIOPIN: WR high lasts the WR-high store's cycle, a load (2), the store
// (1) and a load (2), six cycles (Cortex-M3 TRM 3.3.2: no load pipelines behind a store),
// and the word changes three cycles after WR rises, past the 15 ns of data hold.
[[gnu::always_inline]] inline void write_strobe_then(SendRun run, uint32_t next) {
    control_low(PIN_WR);
    strobe_pause();
    control_high(PIN_WR);
#if defined(TFT32_HOST)
    send_in_run(run, next);
#else
    (void)run;
    uint32_t scratch;
    __asm__ volatile(
        "ldr %0, [%1, %3]\n\t"
        "str %2, [%1, %4]\n\t"
        "ldr %0, [%1, %3]"
        : "=&l"(scratch)
        : "l"(lpc17xx_bus::kGpioBase), "l"(lpc17xx_bus::lane_word(next)),
          "I"(lpc17xx_bus::kControlPin - lpc17xx_bus::kGpioBase), "I"(lpc17xx_bus::kDataPin - lpc17xx_bus::kGpioBase)
        : "memory");
#endif
}

}  // namespace port
