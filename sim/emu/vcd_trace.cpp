#include "sim/emu/vcd_trace.h"

#include <cstdio>

namespace sim::emu {

namespace {
// One bit per wire: 0-15 data, then the control lines.
constexpr int kDataWires = 16;
constexpr int kWires = 21;
constexpr int kReset = 20;
constexpr std::uint32_t kDataMask = 0xFFFFu;
constexpr const char* kNames[kWires] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10",
                                        "D11", "D12", "D13", "D14", "D15", "CS", "RS", "WR", "RD", "RST"};
// VCD identifiers: printable characters from '!'; the vector comes after the wires.
char wire_id(int wire) { return static_cast<char>('!' + wire); }
constexpr char kDataVectorId = '!' + kWires;
}  // namespace

VcdTrace::VcdTrace(std::uint32_t core_clock_hz, VcdSignals signals) : hz_(core_clock_hz), signals_(std::move(signals)) {}

bool VcdTrace::open(const std::string& path, std::string& error) {
    if (!out_.open(path, error)) return false;
    std::string header = "$comment tft32 emulator: display bus of the " + signals_.board + " firmware image, panel " +
                         signals_.controller + " $end\n$timescale 1 ns $end\n$scope module " + signals_.board + " $end\n";
    for (int w = kDataWires; w < kWires; ++w)
        if (w != kReset || signals_.reset_line) header += std::string("$var wire 1 ") + wire_id(w) + ' ' + kNames[w] + " $end\n";
    for (int w = 0; w < kDataWires; ++w) header += std::string("$var wire 1 ") + wire_id(w) + ' ' + kNames[w] + " $end\n";
    if (signals_.data_vector) header += std::string("$var wire 16 ") + kDataVectorId + " D[15:0] $end\n";
    header += "$upscope $end\n$enddefinitions $end\n";
    out_.write(header);
    return true;
}

std::uint64_t VcdTrace::nanoseconds(std::uint64_t cycle) const {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(cycle) * 1000000000u / hz_);
}

void VcdTrace::write_changes(std::uint32_t levels, std::uint64_t time, bool all) {
    write_time(time);
    line_.clear();
    if (all) line_ += "$dumpvars\n";
    const std::uint32_t changed = all ? 0xFFFFFFFFu : levels ^ shown_;
    for (int w = 0; w < kWires; ++w) {
        if (w == kReset && !signals_.reset_line) continue;
        if ((changed >> w) & 1u) {
            line_ += ((levels >> w) & 1u) ? '1' : '0';
            line_ += wire_id(w);
            line_ += '\n';
        }
    }
    if (signals_.data_vector && (changed & kDataMask)) {
        line_ += 'b';
        for (int bit = kDataWires - 1; bit >= 0; --bit) line_ += ((levels >> bit) & 1u) ? '1' : '0';
        line_ += ' ';
        line_ += kDataVectorId;
        line_ += '\n';
    }
    if (all) line_ += "$end\n";
    out_.write(line_);
    shown_ = levels;
}

void VcdTrace::write_pending_data() {
    if (pending_ && ((pending_levels_ ^ shown_) & kDataMask))
        write_changes((shown_ & ~kDataMask) | (pending_levels_ & kDataMask), pending_time_, false);
    pending_ = false;
}

void VcdTrace::record(const panel::BusPins& pins, std::uint16_t panel_mask, std::uint16_t panel_value,
                      std::uint64_t cycle, bool in_window) {
    const std::uint16_t released = static_cast<std::uint16_t>(~pins.mcu_drive_mask);
    const std::uint16_t data = static_cast<std::uint16_t>((pins.data & pins.mcu_drive_mask) |
                                                          (panel_value & panel_mask & released) |
                                                          (released & ~panel_mask));
    const std::uint32_t levels = std::uint32_t{data} | std::uint32_t{pins.cs} << 16 | std::uint32_t{pins.rs} << 17 |
                                 std::uint32_t{pins.wr} << 18 | std::uint32_t{pins.rd} << 19 |
                                 std::uint32_t{pins.rst || !signals_.reset_line} << 20;
    const std::uint64_t time = nanoseconds(cycle);
    const std::uint32_t changed = levels ^ last_levels_;
    last_levels_ = levels;
    if (!in_window) {
        // The window closes: its end is the file's last timestamp unless it opens again.
        if (written_) {
            write_pending_data();
            write_time(time);
        }
        written_ = false;
        return;
    }
    if (!written_) {
        write_changes(levels, time, true);
        written_ = true;
        recorded_ = true;
    } else if (signals_.data_glitches || (changed & ~kDataMask)) {
        // A control edge: the data lines first as they stood before it, then the edge.
        write_pending_data();
        if (levels != shown_) write_changes(levels, time, false);
    } else if (changed) {
        pending_ = true;
        pending_levels_ = levels;
        pending_time_ = time;
    }
}

void VcdTrace::write_time(std::uint64_t time) {
    if (any_time_ && time <= last_time_) return;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "#%llu\n", static_cast<unsigned long long>(time));
    out_.write(stamp);
    last_time_ = time;
    any_time_ = true;
}

bool VcdTrace::finish(std::uint64_t cycle, std::string& error) {
    if (!recorded_) {
        error = out_.path() + ": the run never entered the trace window, so nothing was recorded (no file written)";
        out_.discard();
        return false;
    }
    if (written_) {
        write_pending_data();
        write_time(nanoseconds(cycle));
    }
    return out_.close(error);
}

}  // namespace sim::emu
