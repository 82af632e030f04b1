// A VCD file of the display bus (CS, RS, WR, RD, RST where the board has it, D0-D15, and
// on request the data lines once more as one 16-bit vector) at a 1 ns timescale, for
// GTKWave, PulseView or sigrok-cli. Only the stretches of the run inside the trace window are
// written; timestamps stay the run's virtual time.
#pragma once

#include <cstdint>
#include <string>

#include "sim/output/output_file.h"
#include "sim/panel/panel.h"

namespace sim::emu {

struct VcdSignals {
    std::string board, controller;  // named in the file's header
    bool reset_line = true;         // the board wires the panel's RST to the MCU
    // Every change of a data line. Without it the data lines are written as they stand at
    // each edge of a control line, at the time they got there: a change that is undone
    // before the next edge (the LPC17xx's clear-then-set of each lane) is left out, which
    // keeps a trace of a full-screen fill a few megabytes.
    bool data_glitches = false;
    // D[15:0] as one vector too, for GTKWave. libsigrok 0.5 (PulseView, sigrok-cli of Debian
    // 12) stops reading a file at its first vector value, so it is not there by default.
    bool data_vector = false;
};

class VcdTrace {
public:
    VcdTrace(std::uint32_t core_clock_hz, VcdSignals signals);
    // Creates `path` and writes the header; false with a message on failure.
    bool open(const std::string& path, std::string& error);

    // The levels on the wires at virtual clock `cycle`: the MCU's drive, the panel's drive
    // where the MCU releases a line, else the pull-up. Written only while `in_window`;
    // entering the window dumps every signal's level.
    void record(const panel::BusPins& pins, std::uint16_t panel_mask, std::uint16_t panel_value, std::uint64_t cycle,
                bool in_window);
    // Ends the file at `cycle` and closes it; false with a message if any write failed, or
    // if nothing was ever inside the window: then no file is left, since an empty trace
    // would read as a bus that stayed idle.
    bool finish(std::uint64_t cycle, std::string& error);
    // Whether any stretch of the run has been inside the window.
    bool recorded() const { return recorded_; }

private:
    std::uint64_t nanoseconds(std::uint64_t cycle) const;
    void write_changes(std::uint32_t levels, std::uint64_t time, bool all);
    void write_time(std::uint64_t time);
    void write_pending_data();

    std::uint32_t hz_;
    VcdSignals signals_;
    sim::output::OutputFile out_;
    std::uint32_t last_levels_ = 0;  // the wires now
    std::uint32_t shown_ = 0;        // the wires as the file shows them
    bool written_ = false;           // the file shows the wires (inside the window)
    bool pending_ = false;           // a data change not written yet
    std::uint32_t pending_levels_ = 0;
    std::uint64_t pending_time_ = 0;
    std::uint64_t last_time_ = 0;
    bool any_time_ = false;
    bool recorded_ = false;
    std::string line_;
};

}  // namespace sim::emu
