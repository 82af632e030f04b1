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
constexpr uint32_t kDataLatches = sam7x::pio::PIOB_BASE + sam7x::pio::ODSR;
constexpr uint32_t kControlSet = sam7x::pio::PIOA_BASE + sam7x::pio::SODR;
constexpr uint32_t kControlClear = sam7x::pio::PIOA_BASE + sam7x::pio::CODR;
constexpr uint32_t kDataPins = TFTLCD_DATA_MASK << LCD_OFFSET;
// The board's own wiring: D0-D15 the low half of PIOB (write_point below builds on it).
constexpr bool kDataInLowHalf = LCD_OFFSET == 0;
}  // namespace sam7x_bus

// kDataPins in a register the compiler no longer takes for a constant: two instructions
// without a literal load.
[[gnu::always_inline]] inline uint32_t data_pins_in_register() {
#if defined(TFT32_HOST)
    return sam7x_bus::kDataPins;
#else
    if constexpr (sam7x_bus::kDataPins != 0xFFFFu) {
        return sam7x_bus::kDataPins;
    } else {
        uint32_t pins;
        __asm__("mvn %0, #0\n\tlsr %0, %0, #16" : "=r"(pins));
        return pins;
    }
#endif
}

// A data word in one store: the bus set-up enables output writes (OWER) on PB0-PB15 and on
// no other pin, so a store to ODSR sets the sixteen data latches to the low half of the
// value, leaves every other latch of PIOB as it is, and the lines go from the old word to
// the new one at once (AT91SAM7X datasheet, PIO controller: "Synchronous Data Output").
// Wired higher up PIOB, the word moves up to D0's bit first (the bits it pushes past D15
// land on pins whose output writes are disabled).
[[gnu::always_inline]] inline void store_word(uint32_t word) {
    hw::write32(sam7x_bus::kDataLatches, word << LCD_OFFSET);
}

// Makes the data lines outputs, then drives them to `byte`.
[[gnu::always_inline]] inline void send(unsigned short byte) {
    hw::write32(sam7x_bus::kDataOutputEnable, data_pins_in_register());
    store_word(byte);
}

// A run of data words after a send: the lines are outputs already, so each further word is
// its one ODSR store.
struct SendRun {};

[[gnu::always_inline]] inline SendRun send_run_begin() { return {}; }
[[gnu::always_inline]] inline void send_run_end(SendRun) {}

// The low 16 bits of `word` on the data lines, within a run (ODSR takes only those bits).
[[gnu::always_inline]] inline void send_in_run(SendRun, uint32_t word) { store_word(word); }

// The run's first word, with the stores send makes, and the run it opens.
[[gnu::always_inline]] inline SendRun send_opening_run(unsigned short byte) {
    send(byte);
    return send_run_begin();
}

[[gnu::always_inline]] inline void control_high(uint32_t pins) { hw::write32(sam7x_bus::kControlSet, pins); }
[[gnu::always_inline]] inline void control_low(uint32_t pins) { hw::write32(sam7x_bus::kControlClear, pins); }

#if !defined(TFT32_HOST) && LCD_OFFSET == 0
// bus::write_point's steps on the chip, as one block of stores the compiler cannot spread
// out: three register writes (CS low, RS low, the index, WR low and high, RS high, the
// value, WR low and high, CS high): x_register <- x (below 256), y_register <- the low 16
// bits of `y`, data_register <- the low 16 bits of `word`. RD goes high and the data lines
// become outputs once, before the first word; every word is one ODSR store (store_word), so
// its upper half needs no cut. Every store goes through the one base address (PIOB's SODR).
// WR high follows WR low directly: run from SRAM, a store's fetch and peripheral-bus data
// phase take three cycles (63 ns at 47.9 MHz), past the 50 ns WR low must last. Only with
// D0-D15 on PB0-PB15 (the words go to ODSR as they are); elsewhere the bus code's own steps.
#define TFT32_PORT_WRITE_POINT 1
[[gnu::always_inline]] inline void write_point(unsigned char x_register, unsigned char y_register,
                                               unsigned char data_register, unsigned int x, unsigned int y,
                                               unsigned int word) {
    using namespace sam7x_bus;
    // Registers given so that a caller with (x, y, word) arriving in r0-r2 moves none of
    // them and saves no more than four of its own (r4-r7; IP is free to use).
    register uint32_t base __asm__("r3");
    static_assert(kDataSet == (~0x9C0u & ~0xFu), "the address the two instructions make");
    __asm__("mvn %0, #0x9C0\n\tbic %0, %0, #0xF" : "=r"(base));
    register uint32_t x_index __asm__("r4") = x_register;
    register uint32_t y_index __asm__("r5") = y_register;
    register uint32_t cs __asm__("r6") = PIN_CS;
    register uint32_t rs __asm__("r7") = PIN_RS;
    register uint32_t wr __asm__("ip") = PIN_WR;
    register uint32_t x_value __asm__("r1") = x;
    register uint32_t y_value __asm__("r0") = y;
    register uint32_t word_value __asm__("r2") = word;
    static_assert(kDataInLowHalf && (kDataSet >> 16) == kDataPins, "the shift below");
    __asm__ volatile(
        // x_register <- x
        "str %[cs], [%[b], #%c[clear]]\n\t"   // CS low
        "str %[rs], [%[b], #%c[clear]]\n\t"   // RS low
        "mov lr, %[rd]\n\t"
        "str lr, [%[b], #%c[set]]\n\t"        // RD high
        "lsr lr, %[b], #16\n\t"               // the base's top half: the data pins
        "str lr, [%[b], #%c[oe]]\n\t"         // data lines outputs
        "str %[xi], [%[b], #%c[odsr]]\n\t"    // the index
        "str %[wr], [%[b], #%c[clear]]\n\t"   // WR low
        "str %[wr], [%[b], #%c[set]]\n\t"     // WR high
        "str %[rs], [%[b], #%c[set]]\n\t"     // RS high
        "str %[xv], [%[b], #%c[odsr]]\n\t"    // the value
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[cs], [%[b], #%c[set]]\n\t"     // CS high
        // y_register <- y
        "str %[cs], [%[b], #%c[clear]]\n\t"
        "str %[rs], [%[b], #%c[clear]]\n\t"
        "str %[yi], [%[b], #%c[odsr]]\n\t"
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[rs], [%[b], #%c[set]]\n\t"
        "str %[yv], [%[b], #%c[odsr]]\n\t"
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[cs], [%[b], #%c[set]]\n\t"
        // data_register <- word
        "str %[cs], [%[b], #%c[clear]]\n\t"
        "str %[rs], [%[b], #%c[clear]]\n\t"
        "mov lr, %[di]\n\t"
        "str lr, [%[b], #%c[odsr]]\n\t"
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[rs], [%[b], #%c[set]]\n\t"
        "str %[w], [%[b], #%c[odsr]]\n\t"
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[cs], [%[b], #%c[set]]"
        :
        : [b] "r"(base), [cs] "r"(cs), [rs] "r"(rs), [wr] "r"(wr), [xi] "r"(x_index), [xv] "r"(x_value),
          [yi] "r"(y_index), [yv] "r"(y_value), [w] "r"(word_value), [di] "rI"(data_register), [rd] "I"(PIN_RD),
          [set] "n"(static_cast<int>(kControlSet - kDataSet)), [clear] "n"(static_cast<int>(kControlClear - kDataSet)),
          [oe] "n"(static_cast<int>(kDataOutputEnable - kDataSet)), [odsr] "n"(static_cast<int>(kDataLatches - kDataSet))
        : "lr", "memory");
}
#endif

// Between the WR stores. On the chip none is needed: the WR-high store's own fetch and
// peripheral-bus data phase come between (ARM7TDMI TRM 6.8: a store is 2N cycles; AT91SAM7X
// datasheet: a peripheral access through the bridge takes two cycles), at least three
// cycles (63 ns at 47.9 MHz) from SRAM and four from the flash, past the 50 ns that WR low
// must last. The PC build keeps the one no-op of the write-strobe pause, which its virtual
// clock counts.
[[gnu::always_inline]] inline void strobe_pause() {
#if defined(TFT32_HOST)
    hw::nop();
#endif
}

// After the WR-high store: nothing, the next store's own three cycles or more make WR high
// last 63 ns before any WR-low store can follow.
[[gnu::always_inline]] inline void strobe_recovery() {}

// One write strobe, then the run's next word on the lines: its ODSR store comes three
// cycles after WR rises (past the 15 ns of data hold) and three before WR can fall again.
[[gnu::always_inline]] inline void write_strobe_then(SendRun run, uint32_t next) {
    control_low(PIN_WR);
    strobe_pause();
    control_high(PIN_WR);
    send_in_run(run, next);
}

}  // namespace port
