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

// kDataPins in a register the compiler no longer takes for a constant: two instructions
// without a literal load, and the clear value of a word is then one EOR with it rather
// than two with immediates.
[[gnu::always_inline]] inline uint32_t data_pins_in_register() {
#if defined(TFT32_HOST)
    return sam7x_bus::kDataPins;
#else
    static_assert(sam7x_bus::kDataPins == 0xFFFFu, "the mask the two instructions make");
    uint32_t pins;
    __asm__("mvn %0, #0\n\tlsr %0, %0, #16" : "=r"(pins));
    return pins;
#endif
}

// Makes the data lines outputs, then sets the new ones and clears the rest: between the two
// writes the lines show old | new, with WR high.
[[gnu::always_inline]] inline void send(unsigned short byte) {
    using namespace sam7x_bus;
    const uint32_t value = static_cast<uint32_t>(byte) << LCD_OFFSET;
    const uint32_t pins = data_pins_in_register();
    hw::write32(kDataOutputEnable, pins);
    // (value & pins) ^ pins is ~value & pins.
    hw::write32(kDataSet, value & kDataPins);
    hw::write32(kDataClear, (value & kDataPins) ^ pins);
}

// A run of data words: after its first send, each further word with the same stores as
// send. The data-pin mask stays in a register (the clear value is one EOR with it), and
// on the chip the set and clear stores of a word are one STM:
// SODR and CODR lie next to each other, and an STM stores its lowest register to the
// lowest address first (ARM7TDMI TRM 6.10), so SODR still comes before CODR, one fetch
// fewer a word.
struct SendRun {
    uint32_t pins;  // sam7x_bus::kDataPins
};

[[gnu::always_inline]] inline SendRun send_run_begin() { return {data_pins_in_register()}; }

namespace sam7x_bus {
[[gnu::always_inline]] inline void send_set_and_clear(SendRun run, uint32_t set) {
#if defined(TFT32_HOST)
    hw::write32(kDataSet, set);
    hw::write32(kDataClear, set ^ run.pins);
#else
    // Explicit register variables: the STM's register list is in register order, so the set
    // value must sit in the lower register.
    register uint32_t set_pins __asm__("r2") = set;
    register uint32_t clear_pins __asm__("r3") = set_pins ^ run.pins;
    __asm__ volatile("stmia %[base], {%[set], %[clear]}"
                     :
                     : [base] "r"(kDataSet), [set] "r"(set_pins), [clear] "r"(clear_pins)
                     : "memory");
    static_assert(kDataClear == kDataSet + 4, "CODR follows SODR");
#endif
}
}  // namespace sam7x_bus

[[gnu::always_inline]] inline void send_in_run(SendRun run, unsigned short byte) {
    using namespace sam7x_bus;
    static_assert(LCD_OFFSET == 0 && kDataPins == 0xFFFFu, "a data word is the low half of PIOB");
    hw::write32(kDataOutputEnable, run.pins);
    send_set_and_clear(run, byte);
}

// send_in_run of the low 16 bits of `word`: the cut is the AND with the mask.
[[gnu::always_inline]] inline void send_low_half_in_run(SendRun run, uint32_t word) {
    using namespace sam7x_bus;
    hw::write32(kDataOutputEnable, run.pins);
    send_set_and_clear(run, word & run.pins);
}

// The run's first word, with the stores send makes, and the run it opens.
[[gnu::always_inline]] inline SendRun send_opening_run(unsigned short byte) {
    const SendRun run = send_run_begin();
    send_in_run(run, byte);
    return run;
}

[[gnu::always_inline]] inline void control_high(uint32_t pins) { hw::write32(sam7x_bus::kControlSet, pins); }
[[gnu::always_inline]] inline void control_low(uint32_t pins) { hw::write32(sam7x_bus::kControlClear, pins); }

#if !defined(TFT32_HOST)
// bus::write_point's steps on the chip, as one block of stores the compiler cannot spread
// out: three register writes (CS low, RS low, RD high, the index, WR low and high, RS high,
// RD high, the value, WR low and high, CS high): x_register <- x (below 256), y_register <-
// the low 16 bits of `y`, data_register <- the low 16 bits of `word`. Every store goes
// through the one base address (PIOB's SODR), each word's set and clear stores are one STM
// with LR holding the clear value (LR is above every register the compiler can give a
// word, so the set value is stored first, to SODR), and the only other work among the 36 single stores and 6 STMs is nine
// instructions: the six clear values (one EOR each), the cuts of `y` and `word` (one AND
// each) and the data register's index (one MOV). WR high follows WR low directly: run from
// SRAM, its store's fetch and peripheral-bus data phase take three cycles (63 ns at
// 47.9 MHz), past the 50 ns WR low must last.
#define TFT32_PORT_WRITE_POINT 1
[[gnu::always_inline]] inline void write_point(unsigned char x_register, unsigned char y_register,
                                               unsigned char data_register, unsigned int x, unsigned int y,
                                               unsigned int word) {
    using namespace sam7x_bus;
    static_assert(LCD_OFFSET == 0 && kDataPins == 0xFFFFu, "a data word is the low half of PIOB");
    static_assert(kDataClear == kDataSet + 4, "CODR follows SODR");
    // Registers given so that a caller with (x, y, word) arriving in r0-r2 moves none of
    // them and saves no more than six of its own (r4-r9).
    register uint32_t base __asm__("r3");
    static_assert(kDataSet == (~0x9C0u & ~0xFu), "the address the two instructions make");
    __asm__("mvn %0, #0x9C0\n\tbic %0, %0, #0xF" : "=r"(base));
    register uint32_t pins __asm__("ip") = data_pins_in_register();
    register uint32_t x_index __asm__("r4") = x_register;
    register uint32_t y_index __asm__("r5") = y_register;
    register uint32_t cs __asm__("r6") = PIN_CS;
    register uint32_t rs __asm__("r7") = PIN_RS;
    register uint32_t wr __asm__("r8") = PIN_WR;
    register uint32_t rd __asm__("r9") = PIN_RD;
    register uint32_t x_value __asm__("r1") = x;
    register uint32_t y_value __asm__("r0") = y;
    register uint32_t word_value __asm__("r2") = word;
    __asm__ volatile(
        // x_register <- x
        "str %[cs], [%[b], #%c[clear]]\n\t"   // CS low
        "str %[rs], [%[b], #%c[clear]]\n\t"   // RS low
        "str %[rd], [%[b], #%c[set]]\n\t"     // RD high
        "eor lr, %[xi], %[m]\n\t"
        "str %[m], [%[b], #%c[oe]]\n\t"       // data lines outputs
        "stmia %[b], {%[xi], lr}\n\t"         // set, then clear
        "str %[wr], [%[b], #%c[clear]]\n\t"   // WR low
        "str %[wr], [%[b], #%c[set]]\n\t"     // WR high
        "str %[rs], [%[b], #%c[set]]\n\t"     // RS high
        "str %[rd], [%[b], #%c[set]]\n\t"     // RD high
        "eor lr, %[xv], %[m]\n\t"
        "str %[m], [%[b], #%c[oe]]\n\t"
        "stmia %[b], {%[xv], lr}\n\t"
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[cs], [%[b], #%c[set]]\n\t"     // CS high
        // y_register <- y
        "str %[cs], [%[b], #%c[clear]]\n\t"
        "str %[rs], [%[b], #%c[clear]]\n\t"
        "str %[rd], [%[b], #%c[set]]\n\t"
        "eor lr, %[yi], %[m]\n\t"
        "str %[m], [%[b], #%c[oe]]\n\t"
        "stmia %[b], {%[yi], lr}\n\t"
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[rs], [%[b], #%c[set]]\n\t"
        "str %[rd], [%[b], #%c[set]]\n\t"
        "and %[yv], %[yv], %[m]\n\t"
        "eor lr, %[yv], %[m]\n\t"
        "str %[m], [%[b], #%c[oe]]\n\t"
        "stmia %[b], {%[yv], lr}\n\t"
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[cs], [%[b], #%c[set]]\n\t"
        // data_register <- word
        "str %[cs], [%[b], #%c[clear]]\n\t"
        "str %[rs], [%[b], #%c[clear]]\n\t"
        "str %[rd], [%[b], #%c[set]]\n\t"
        "mov %[yv], %[di]\n\t"
        "eor lr, %[yv], %[m]\n\t"
        "str %[m], [%[b], #%c[oe]]\n\t"
        "stmia %[b], {%[yv], lr}\n\t"
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[rs], [%[b], #%c[set]]\n\t"
        "str %[rd], [%[b], #%c[set]]\n\t"
        "and %[w], %[w], %[m]\n\t"
        "eor lr, %[w], %[m]\n\t"
        "str %[m], [%[b], #%c[oe]]\n\t"
        "stmia %[b], {%[w], lr}\n\t"
        "str %[wr], [%[b], #%c[clear]]\n\t"
        "str %[wr], [%[b], #%c[set]]\n\t"
        "str %[cs], [%[b], #%c[set]]"
        : [yv] "+&r"(y_value), [w] "+&r"(word_value)
        : [b] "r"(base), [m] "r"(pins), [cs] "r"(cs), [rs] "r"(rs), [wr] "r"(wr),
          [rd] "r"(rd), [xi] "r"(x_index), [xv] "r"(x_value), [yi] "r"(y_index), [di] "rI"(data_register),
          [set] "n"(static_cast<int>(kControlSet - kDataSet)), [clear] "n"(static_cast<int>(kControlClear - kDataSet)),
          [oe] "n"(static_cast<int>(kDataOutputEnable - kDataSet))
        : "lr", "memory");
}
#endif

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
