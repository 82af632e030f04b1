// Checks the 8080 bus strobes against the controller's minimum timing, using the
// timestamps of the virtual clock.
//
// Fed with every pin change (Machine::on_bus) and with every sample of the data lines by
// the MCU; the emulator tells it the PC of the instruction that caused each event, so a
// violation can be traced back to the code.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/panel/panel.h"

namespace sim::emu {

// The figures of one kind of read, in picoseconds: minimum cycle, RD low and RD high, and
// the longest the controller takes to drive valid data after RD falls.
struct ReadFigures {
    std::uint64_t cycle = 300000;
    std::uint64_t low = 150000;
    std::uint64_t high = 150000;
    std::uint64_t data_valid = 100000;  // a maximum
};

// Minimum figures of the 16-bit interface, in picoseconds; the defaults are the ILI9325's
// (80-system bus timing), which every register-indexed controller and every unprogrammed
// one is held to. A figure of 0 is no figure: it is neither checked nor listed.
struct BusTimingLimits {
    std::uint64_t write_cycle = 100000;
    std::uint64_t write_low = 50000;
    std::uint64_t write_high = 50000;
    ReadFigures register_read;  // every read of a register-indexed controller; ID and status reads
    ReadFigures memory_read;    // a command-set controller's frame memory reads (RAMRD, RAMRDC)
    // Whether reads are told apart by the last command (RS low) written: those after RAMRD
    // (2Eh) or RAMRDC (3Eh), its dummy read included, are memory reads.
    bool command_set = false;
    std::uint64_t rs_setup_write = 10000;
    std::uint64_t rs_setup_read = 5000;
    std::uint64_t data_setup = 10000;  // before WR rises
    std::uint64_t data_hold = 15000;   // after WR rises

    // The figures of the controller on the bus: the command-set chips' own (ILI9341 and
    // ST7789V, the same figures; docs/controllers.md), the ILI9325's for every other.
    static BusTimingLimits for_controller(const panel::ControllerChoice& controller);
};

// The MCU's drive of the data lines into a read strobe: a measured figure, reported next
// to the violations but not one of them.
//
// The controller drives the lines while CS and RD are low, its data valid at most tRDD =
// 100 ns after RD falls (ILI9325, 80-system bus timing); no figure says how much sooner its
// outputs turn on, so an MCU still driving when RD falls may meet them. The bus protocol's
// read sequence sets RD low first and only then turns the data lines to inputs (the read
// routine runs with RD already low), and that order is kept: the sequences are part of the
// protocol. So the drive into the strobe is measured, not counted as a timing violation,
// and the tests bound it by the code: the cycles from the RD write to the direction write
// on each board. Lines the MCU starts to drive during a strobe are the panel's contention
// fault.
struct ReadDrive {
    std::uint64_t strobes = 0;     // read strobes that began with the MCU still driving
    std::uint64_t longest_ps = 0;  // the longest time it drove on after RD fell
    std::uint32_t longest_pc = 0;  // the instruction that released the lines then
};

class BusTiming {
public:
    enum class Kind {
        write_cycle, write_low, write_high, read_cycle, read_low, read_high,
        read_before_data_valid, rs_setup_write, rs_setup_read, data_setup, data_hold,
        memory_read_cycle, memory_read_low, memory_read_high, memory_read_before_data_valid,
    };
    static constexpr int kKinds = 15;
    static const char* name(Kind kind);

    struct Violation {
        Kind kind;
        std::uint64_t count = 0;
        std::uint32_t first_pc = 0;
        std::uint64_t first_ps = 0;     // virtual time of the first one
        std::uint64_t worst_ps = ~0ull;  // shortest interval seen
        std::uint64_t limit_ps = 0;
    };

    explicit BusTiming(std::uint32_t core_clock_hz, BusTimingLimits limits = {});
    const BusTimingLimits& limits() const { return limits_; }

    // The instruction behind the next events.
    void set_pc(std::uint32_t pc) { pc_ = pc; }
    // A pin change at virtual clock `cycle`.
    void on_pins(const panel::BusPins& pins, std::uint64_t cycle);
    // The MCU sampled the data lines at `cycle`.
    void on_data_sample(std::uint64_t cycle);

    std::uint64_t write_strobes() const { return write_strobes_; }
    std::uint64_t read_strobes() const { return read_strobes_; }
    // Every kind that occurred at least once.
    std::vector<Violation> violations() const;
    // How far the MCU drove the data lines into read strobes (not a violation; see ReadDrive).
    const ReadDrive& read_drive() const { return read_drive_; }

    // The shortest interval seen for one figure, violation or not, against its minimum: how
    // much room the trace leaves a chip whose timing differs from the model's.
    struct Margin {
        Kind kind;
        std::uint64_t shortest_ps = 0;  // the shortest interval measured
        std::uint64_t limit_ps = 0;     // the figure's minimum
        std::uint64_t checks = 0;       // how many intervals were measured
        // (shortest - limit) / limit; negative for a violation.
        double fraction() const { return limit_ps ? (double(shortest_ps) - double(limit_ps)) / double(limit_ps) : 0.0; }
    };
    // Every figure measured at least once, in the order of Kind.
    std::vector<Margin> margins() const;

private:
    static constexpr std::uint64_t kNever = ~0ull;
    std::uint64_t ps(std::uint64_t cycle);
    void check(Kind kind, std::uint64_t since, std::uint64_t now, std::uint64_t limit);
    void measure_read_drive(const panel::BusPins& pins, std::uint64_t now);

    static constexpr std::uint64_t kPsPerSecond = 1000000000000ull;
    std::uint32_t hz_;
    std::uint64_t ps_per_cycle_;  // 0 unless a cycle lasts a whole number of picoseconds
    // Otherwise the last conversion: converted_cycle_ * 10^12 = converted_ps_ * hz_ +
    // converted_rest_, with converted_rest_ < hz_. Pin changes come a few cycles apart, so
    // the next one is a step from it, without the wide division.
    std::uint64_t converted_cycle_ = 0, converted_ps_ = 0, converted_rest_ = 0;
    BusTimingLimits limits_;
    std::uint32_t pc_ = 0;
    panel::BusPins last_{};
    bool have_last_ = false;

    std::uint64_t wr_fell_ = kNever, wr_rose_ = kNever;
    std::uint64_t rd_fell_ = kNever, rd_rose_ = kNever;
    std::uint64_t rs_changed_ = kNever, data_changed_ = kNever;
    std::uint8_t last_command_ = 0;     // command-set: the last byte written with RS low
    bool memory_read_strobe_ = false;   // the read strobe under way (or the last) reads frame memory
    bool hold_pending_ = false;
    std::uint64_t write_strobes_ = 0, read_strobes_ = 0;
    std::array<Violation, kKinds> found_{};
    std::array<Margin, kKinds> margins_{};
    std::uint64_t read_strobe_began_ = kNever;
    bool driving_into_read_ = false;  // since read_strobe_began_, still to be released
    ReadDrive read_drive_;
};

}  // namespace sim::emu
