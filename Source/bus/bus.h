/// @file
/// The controller's register protocol on the 8080 bus: index, data and register accesses
/// and the GRAM write burst, built on the board's port operations.
#pragma once

#include "board/common/port.h"

#ifdef __cplusplus
extern "C" {
#endif

void wr_cmd(unsigned char c);                      ///< index write: RS low, one WR pulse
void wr_dat(unsigned short c);                     ///< data write: RS high, one WR pulse
void wr_dat_only(unsigned short c);                ///< one WR pulse; RS, RD, CS untouched
void wr_reg(unsigned char reg, unsigned short val);  ///< CS-framed register write
unsigned short rd_reg(unsigned short reg);         ///< CS-framed register read
unsigned short rd_dat(void);                       ///< RD pulse around lcd_read
void wr_dat_start(void);                           ///< RS high: data phase of a burst
void wr_dat_stop(void);                            ///< CS high: closes a burst

#ifdef __cplusplus
}

/// The GRAM burst steps, inline, for the loops that stream pixels (fills, blocks, grid text,
/// single pixels): the same pin steps as the functions above.
namespace bus {

/// What wr_dat_only does: the word on the data lines, one WR strobe.
[[gnu::always_inline]] inline void write_data(unsigned short c) {
    port::send(c);
    port::write_strobe();
}

/// What wr_cmd, wr_dat and wr_reg do.
[[gnu::always_inline]] inline void write_index(unsigned char c) {
    LCD_RS(0);
    LCD_RD(1);
    write_data(c);  // an 8-bit index: D8-D15 go low
}

/// What wr_dat does, without CS: RS high, RD high, the word, one WR strobe.
[[gnu::always_inline]] inline void write_word(unsigned short c) {
    LCD_RS(1);
    LCD_RD(1);
    write_data(c);
}

/// What wr_reg does: CS low, the index, the value, CS high.
[[gnu::always_inline]] inline void write_register(unsigned char reg, unsigned short val) {
    LCD_CS(0);
    write_index(reg);
    write_word(val);
    LCD_CS(1);
}

/// write_data for a word of a run whose first word went out through write_data
/// (port::send_run_begin, board/common/port.h): the low 16 bits of `c`.
[[gnu::always_inline]] inline void write_data_in_run(port::SendRun run, unsigned int c) {
    port::send_in_run(run, c);
    port::write_strobe();
}

/// write_data of the word the data lines hold already (the last one written, in a run or
/// not): its WR strobe alone.
[[gnu::always_inline]] inline void write_data_again() { port::write_strobe(); }

/// write_data(c) as the first word of a run (further words: write_data_in_run, or
/// write_data_again), and the run; close_run(run) ends it before any other step of the bus.
[[gnu::always_inline]] inline port::SendRun write_data_opening_run(unsigned short c) {
    const port::SendRun run = port::send_opening_run(c);
    port::write_strobe();
    return run;
}
/// Ends a run opened with write_data_opening_run (or pixels::open_run_in_loop).
[[gnu::always_inline]] inline void close_run(port::SendRun run) { port::send_run_end(run); }

/// The registers one addressed GRAM write goes through: the address counter's two halves
/// and the data register.
struct PointRegisters {
    /// @{
    /// The register indices of the address counter's horizontal (x) and vertical (y) halves
    /// and of the GRAM data.
    unsigned char x, y, data;
    /// @}
};

/// write_register(reg, the low 16 bits of val) within a run that is open, after a register
/// write: RD is high already, and the data lines are outputs.
[[gnu::always_inline]] inline void write_register_in_run(port::SendRun run, unsigned char reg, unsigned int val) {
    LCD_CS(0);
    LCD_RS(0);
    write_data_in_run(run, reg);
    LCD_RS(1);
    write_data_in_run(run, val);
    LCD_CS(1);
}

/// One word written at a GRAM address: write_register(regs.x, x), write_register(regs.y, y),
/// then CS low, write_index(regs.data), write_word(word), CS high (the steps of a register
/// write again), of x (below 256) and the low 16 bits of y and word. The panel sees the
/// same levels at every control edge; between them only the stores that move a pin are
/// made: RD is driven high once, before the first index, and the data words after the
/// first go out as one run. Inline for loops that write many points: the compiler keeps
/// the port's constants in registers from one point to the next.
[[gnu::always_inline]] inline void write_point_in_loop(PointRegisters regs, unsigned int x, unsigned int y,
                                                       unsigned int word) {
    LCD_CS(0);
    LCD_RS(0);
    LCD_RD(1);
    const port::SendRun run = port::send_opening_run(regs.x);
    port::write_strobe();
    LCD_RS(1);
    write_data_in_run(run, x);
    LCD_CS(1);
    write_register_in_run(run, regs.y, y);
    write_register_in_run(run, regs.data, word);
    port::send_run_end(run);
}

/// write_point_in_loop for a lone point: where the board has a block of stores of its own
/// for these steps (port::write_point), that block.
[[gnu::always_inline]] inline void write_point(PointRegisters regs, unsigned int x, unsigned int y,
                                               unsigned int word) {
#if defined(TFT32_PORT_WRITE_POINT)
    port::write_point(regs.x, regs.y, regs.data, x, y, word);
#else
    write_point_in_loop(regs, x, y, word);
#endif
}

/// `count` data writes of one value (write_data `count` times): the word once, then one
/// strobe a pixel, unrolled.
void write_repeated(unsigned short value, unsigned long count);
/// `count` data writes of the word the data lines hold already (write_data_again `count`
/// times): its strobes alone, unrolled as in write_repeated.
void write_again_repeated(unsigned long count);
/// Data writes of pixels[0], pixels[1], ... pixels[count - 1].
void write_ascending(const unsigned short* pixels, unsigned long count);
/// Data writes of pixels[count - 1], pixels[count - 2], ... pixels[0].
void write_descending(const unsigned short* pixels, unsigned long count);

}  // namespace bus
#endif
