// A command-set controller of the MIPI DCS kind (ILI9341, ST7789V) behind the 8080 bus:
// 8-bit commands with RS low, their parameters with RS high, reads after a dummy read; a
// frame memory addressed through a column and a page range and a memory access control.
//
// The facts come from the chips' datasheets (docs/controllers.md lists them). Model's
// choices, where the datasheets leave the behaviour open or we simplify:
// - A command the chip does not know is taken as a NOP (the datasheets say so for
//   undefined codes) and reported as unknown_command.
// - Parameters beyond a command's count are ignored; a command cut short by the next one
//   does not take effect. Both are reported as parameter_count.
// - A command within 5 ms of a reset (hardware, software or power-on) or of Sleep Out is
//   lost and reported as command_too_soon; so is Sleep Out within 120 ms of a reset.
//   NOP and reads are not reported: they change nothing.
// - Frame memory reads (after the dummy read) come in the 18-bit format whatever the pixel
//   format: each pixel as three bytes, red, green and blue, their bits at the top of the
//   byte (the low ones 0), two bytes a read, high byte first: R1 G1, B1 R2, G2 B2, ...
// - Memory access control: MV exchanges the host's column and page first, then MX and MY
//   mirror the frame memory's column (0-239) and row (0-319). Addresses beyond the frame
//   memory are ignored and reported as window_outside_gram.
// - A read of a command that returns nothing drives 0x0000; parameters are read on D7-D0
//   with D15-D8 low.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/clock/clock.h"
#include "sim/panel/panel.h"
#include "sim/panel/transaction_log.h"

namespace sim::panel {

// What distinguishes one command-set chip, and the module it sits on, from another.
struct CommandSetChip {
    std::uint16_t code;    // the code the driver's table gives it
    const char* name;
    std::array<std::uint8_t, 3> display_id;  // RDDID (04h) after its dummy read
    bool has_read_id4;                       // D3h: 00h, 93h, 41h after the dummy read
    // The module: whether frame memory column c lights the glass column 239 - c (the
    // source driver wired right to left), whether its colour filters are in BGR order,
    // and what its glass shows while the display is off or asleep.
    bool glass_mirrored;
    bool glass_bgr;
    std::uint16_t blank;
};

// The chip of `code`, or null for a code no command-set chip has.
const CommandSetChip* command_set_chip(std::uint16_t code);

class CommandSetController {
public:
    // Command codes the model knows (the datasheets' names).
    enum : std::uint8_t {
        NOP = 0x00, SWRESET = 0x01, RDDID = 0x04, RDDST = 0x09, RDDPM = 0x0A, RDDMADCTL = 0x0B,
        RDDCOLMOD = 0x0C, SLPIN = 0x10, SLPOUT = 0x11, PTLON = 0x12, NORON = 0x13, INVOFF = 0x20,
        INVON = 0x21, GAMSET = 0x26, DISPOFF = 0x28, DISPON = 0x29, CASET = 0x2A, PASET = 0x2B,
        RAMWR = 0x2C, RAMRD = 0x2E, TEOFF = 0x34, TEON = 0x35, MADCTL = 0x36, IDMOFF = 0x38,
        IDMON = 0x39, COLMOD = 0x3A, RAMWRC = 0x3C, RDID1 = 0xDA, RDID2 = 0xDB, RDID3 = 0xDC,
        RDID4 = 0xD3,
    };
    // Memory access control bits.
    static constexpr std::uint8_t MADCTL_MY = 0x80, MADCTL_MX = 0x40, MADCTL_MV = 0x20, MADCTL_BGR = 0x08;
    static constexpr std::uint8_t COLMOD_16BIT = 0x55;

    // `memory` is the frame memory, 240 columns by 320 rows, row by row; the log takes the
    // counts, entries and faults.
    CommandSetController(const CommandSetChip& chip, std::vector<std::uint16_t>& memory, TransactionLog& log,
                         const Clock& clock);

    void hardware_reset();  // RST low, and the power-on state
    void write(bool rs, std::uint16_t value);
    std::uint16_t read_begins();
    void read_ends(std::uint16_t value);
    std::uint8_t command() const { return command_; }

    bool display_on() const { return display_on_ && !sleeping_; }
    bool sleeping() const { return sleeping_; }
    std::uint8_t access_control() const { return madctl_; }
    std::uint8_t pixel_format() const { return colmod_; }
    // The write position in the panel's frame (the cell the glass shows where the ILI932x
    // models' GRAM (x, y) would be): what the log and the address queries report.
    int frame_x() const;
    int frame_y() const;
    // The frame memory cell the glass shows at the panel's frame (x, y).
    std::size_t memory_cell(int x, int y) const;
    const CommandSetChip& chip() const { return chip_; }

private:
    struct Range {
        int start, end;
    };
    void software_reset();
    void begin_command(std::uint8_t command);
    void finish_command();
    void parameter(std::uint8_t value);
    void write_pixel(std::uint16_t value);
    void advance();
    // Frame memory cell of the host address (column, page), or -1 if it lies beyond it.
    long cell_of(int column, int page) const;
    bool too_soon(std::uint8_t command);
    std::uint64_t now_ns() const { return clock_.nanoseconds(); }

    const CommandSetChip& chip_;
    std::vector<std::uint16_t>& memory_;
    TransactionLog& log_;
    const Clock& clock_;

    std::uint8_t command_ = NOP;
    bool command_lost_ = false;       // came too soon: its parameters go nowhere
    int parameters_ = 0;              // parameters received for command_
    std::array<std::uint8_t, 4> params_{};
    int reads_ = 0;                   // reads since the command (the first is the dummy)
    int read_component_ = 0;          // of the pixel a memory read is at: 0 red, 1 green, 2 blue
    std::uint8_t next_memory_byte();

    Range columns_{0, 239}, pages_{0, 319};
    int column_ = 0, page_ = 0;       // the write position
    std::uint8_t madctl_ = 0;
    std::uint8_t colmod_ = 0x66;
    bool sleeping_ = true, display_on_ = false;
    std::uint64_t reset_ns_ = 0, sleep_out_ns_ = 0;
    bool sleep_out_seen_ = false;
};

}  // namespace sim::panel
