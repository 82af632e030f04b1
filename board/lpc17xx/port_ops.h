// The LPC17xx's port operations, inline (board/common/port.h declares what they do): the
// data lines in two 8-bit lanes of GPIO port 0, the control pins on port 2, through the
// FIOSET, FIOCLR and FIODIR registers.
#pragma once

#include "board/common/hw.h"
#include "board/lpc17xx/pins.h"
#include "board/lpc17xx/registers.h"

namespace port {

namespace lpc17xx_bus {
constexpr uint32_t kDataDirection = lpc17xx::gpio::port_base(0) + lpc17xx::gpio::FIODIR;
constexpr uint32_t kDataSet = lpc17xx::gpio::port_base(0) + lpc17xx::gpio::FIOSET;
constexpr uint32_t kDataClear = lpc17xx::gpio::port_base(0) + lpc17xx::gpio::FIOCLR;
constexpr uint32_t kControlSet = lpc17xx::gpio::port_base(2) + lpc17xx::gpio::FIOSET;
constexpr uint32_t kControlClear = lpc17xx::gpio::port_base(2) + lpc17xx::gpio::FIOCLR;
constexpr uint32_t kHighLane = 0xFFu << LCD_MSB_Nibble_OFFSET;
constexpr uint32_t kLowLane = 0xFFu << LCD_LSB_Nibble_OFFSET;
static_assert(kHighLane == LCD_MSB_Nibble_MASK && kLowLane == LCD_LSB_Nibble_MASK, "the two data lanes");

// Read-modify-write of FIODIR: it reads back the register itself, not pin levels, so no
// other pin's direction changes.
[[gnu::always_inline]] inline void make_outputs(uint32_t pins) {
    hw::write32(kDataDirection, hw::read32(kDataDirection) | pins);
}
}  // namespace lpc17xx_bus

// Between the two halves of a data word: nothing on the chip (the data lines have no timing
// of their own while WR is high); the PC build keeps the no-op its virtual clock counts.
[[gnu::always_inline]] inline void lane_pause() {
#if defined(TFT32_HOST)
    hw::nop();
#endif
}

// Makes both lanes outputs, then clears and sets the high lane, then the low lane.
[[gnu::always_inline]] inline void send(unsigned short byte) {
    using namespace lpc17xx_bus;
    make_outputs(kHighLane);
    make_outputs(kLowLane);
    hw::write32(kDataClear, kHighLane);
    hw::write32(kDataSet, static_cast<uint32_t>(byte >> 8) << LCD_MSB_Nibble_OFFSET);
    lane_pause();
    hw::write32(kDataClear, kLowLane);
    hw::write32(kDataSet, static_cast<uint32_t>(byte & 0xFFu) << LCD_LSB_Nibble_OFFSET);
    lane_pause();
}

// A run of data words: after its first send, each further word with the same stores as
// send. Once a send has made both lanes outputs, FIODIR holds their bits, and each further
// make_outputs writes back exactly the value it reads; nothing else in the firmware changes
// port 0's directions during a run (no interrupt does), so on the chip the run reads FIODIR
// once and writes that value where send would write what it read.
struct SendRun {
    uint32_t direction;
};

[[gnu::always_inline]] inline SendRun send_run_begin() {
#if defined(TFT32_HOST)
    return {0};
#else
    return {hw::read32(lpc17xx_bus::kDataDirection)};
#endif
}

[[gnu::always_inline]] inline void send_in_run(SendRun run, unsigned short byte) {
#if defined(TFT32_HOST)
    (void)run;
    send(byte);
#else
    using namespace lpc17xx_bus;
    hw::write32(kDataDirection, run.direction);
    hw::write32(kDataDirection, run.direction);
    hw::write32(kDataClear, kHighLane);
    hw::write32(kDataSet, static_cast<uint32_t>(byte >> 8) << LCD_MSB_Nibble_OFFSET);
    hw::write32(kDataClear, kLowLane);
    hw::write32(kDataSet, static_cast<uint32_t>(byte & 0xFFu) << LCD_LSB_Nibble_OFFSET);
#endif
}

// send_in_run of the low 16 bits of `word`.
[[gnu::always_inline]] inline void send_low_half_in_run(SendRun run, uint32_t word) {
    send_in_run(run, static_cast<unsigned short>(word));
}

// The run's first word, sent as send sends it, and the run it opens.
[[gnu::always_inline]] inline SendRun send_opening_run(unsigned short byte) {
    send(byte);
    return send_run_begin();
}

[[gnu::always_inline]] inline void control_high(uint32_t pins) { hw::write32(lpc17xx_bus::kControlSet, pins); }
[[gnu::always_inline]] inline void control_low(uint32_t pins) { hw::write32(lpc17xx_bus::kControlClear, pins); }

// Between the WR stores: WR low must last 50 ns, five cycles at 100 MHz. The WR-low store
// takes one cycle (the write buffer takes its data phase) and each no-op one more, so four
// no-ops bring the WR-high store to the fifth cycle. The PC build keeps the one no-op of the
// write-strobe pause, which its virtual clock counts.
[[gnu::always_inline]] inline void strobe_pause() {
#if defined(TFT32_HOST)
    hw::nop();
#else
    __asm__ volatile("nop\n\tnop\n\tnop\n\tnop");
#endif
}

}  // namespace port
