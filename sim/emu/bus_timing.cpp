#include "sim/emu/bus_timing.h"

namespace sim::emu {

const char* BusTiming::name(Kind kind) {
    switch (kind) {
        case Kind::write_cycle: return "write cycle";
        case Kind::write_low: return "WR low pulse";
        case Kind::write_high: return "WR high pulse";
        case Kind::read_cycle: return "read cycle";
        case Kind::read_low: return "RD low pulse";
        case Kind::read_high: return "RD high pulse";
        case Kind::read_before_data_valid: return "data sampled before valid after RD fell";
        case Kind::rs_setup_write: return "RS set-up before WR";
        case Kind::rs_setup_read: return "RS set-up before RD";
        case Kind::data_setup: return "data set-up before WR rises";
        case Kind::data_hold: return "data hold after WR rises";
        case Kind::memory_read_cycle: return "frame memory read cycle";
        case Kind::memory_read_low: return "RD low pulse of a frame memory read";
        case Kind::memory_read_high: return "RD high pulse of a frame memory read";
        case Kind::memory_read_before_data_valid: return "frame memory data sampled before valid after RD fell";
    }
    return "?";
}

BusTimingLimits BusTimingLimits::for_controller(const panel::ControllerChoice& controller) {
    BusTimingLimits limits;
    if (controller.kind != panel::ControllerKind::command_set) return limits;
    // ILI9341 (V1.11) and ST7789V (V1.3), 8080-I parallel interface timing, the same figures
    // for both: twc 66, twrl 15, twrh 15; ID and register reads trc 160, trdl 45, trdh 90,
    // access trat 40 at most; frame memory reads trcfm 450, trdlfm 355, trdhfm 90, access
    // tratfm 340 at most; tdst 10, tdht 10; tast 0 (RS may change with the strobe's edge).
    limits.write_cycle = 66000;
    limits.write_low = 15000;
    limits.write_high = 15000;
    limits.register_read = {160000, 45000, 90000, 40000};
    limits.memory_read = {450000, 355000, 90000, 340000};
    limits.command_set = true;
    limits.rs_setup_write = 0;
    limits.rs_setup_read = 0;
    limits.data_setup = 10000;
    limits.data_hold = 10000;
    return limits;
}

BusTiming::BusTiming(std::uint32_t core_clock_hz, BusTimingLimits limits)
    : hz_(core_clock_hz), ps_per_cycle_(kPsPerSecond % core_clock_hz == 0 ? kPsPerSecond / core_clock_hz : 0),
      limits_(limits) {
    for (int i = 0; i < kKinds; ++i) {
        found_[static_cast<std::size_t>(i)].kind = static_cast<Kind>(i);
        margins_[static_cast<std::size_t>(i)] = {static_cast<Kind>(i), kNever, 0, 0};
    }
}

std::uint64_t BusTiming::ps(std::uint64_t cycle) {
    // A whole number of picoseconds a cycle (100 MHz: 10,000) spares the wide division.
    if (ps_per_cycle_ != 0 && cycle <= ~0ull / ps_per_cycle_) return cycle * ps_per_cycle_;
    // A step forward of up to 10^7 cycles keeps the sum below 2^64 (hz_ < 2^32).
    constexpr std::uint64_t kLongestStep = 10'000'000;
    if (cycle >= converted_cycle_ && cycle - converted_cycle_ <= kLongestStep) {
        const std::uint64_t sum = converted_rest_ + (cycle - converted_cycle_) * kPsPerSecond;
        converted_ps_ += sum / hz_;
        converted_rest_ = sum % hz_;
    } else {
        const unsigned __int128 total = static_cast<unsigned __int128>(cycle) * kPsPerSecond;
        converted_ps_ = static_cast<std::uint64_t>(total / hz_);
        converted_rest_ = static_cast<std::uint64_t>(total % hz_);
    }
    converted_cycle_ = cycle;
    return converted_ps_;
}

void BusTiming::check(Kind kind, std::uint64_t since, std::uint64_t now, std::uint64_t limit) {
    if (limit == 0 || since == kNever || now < since) return;
    const std::uint64_t interval = now - since;
    Margin& m = margins_[static_cast<std::size_t>(kind)];
    ++m.checks;
    m.limit_ps = limit;
    if (interval < m.shortest_ps) m.shortest_ps = interval;
    if (interval >= limit) return;
    Violation& v = found_[static_cast<std::size_t>(kind)];
    if (v.count++ == 0) {
        v.first_pc = pc_;
        v.first_ps = now;
        v.limit_ps = limit;
    }
    if (interval < v.worst_ps) v.worst_ps = interval;
}

void BusTiming::on_pins(const panel::BusPins& pins, std::uint64_t cycle) {
    const std::uint64_t now = ps(cycle);
    if (!have_last_) {
        last_ = pins;
        have_last_ = true;
        return;
    }
    const bool selected = !pins.cs && pins.rst;
    const bool data_moved = (pins.data & pins.mcu_drive_mask) != (last_.data & last_.mcu_drive_mask) ||
                            pins.mcu_drive_mask != last_.mcu_drive_mask;
    if (data_moved) {
        // Hold is measured from the last WR rising edge to the first change after it.
        if (hold_pending_) check(Kind::data_hold, wr_rose_, now, limits_.data_hold);
        hold_pending_ = false;
        data_changed_ = now;
    }
    if (pins.rs != last_.rs) rs_changed_ = now;

    if (pins.wr != last_.wr && selected) {
        if (!pins.wr) {  // falling edge: a write cycle starts
            check(Kind::write_cycle, wr_fell_, now, limits_.write_cycle);
            check(Kind::write_high, wr_rose_, now, limits_.write_high);
            check(Kind::rs_setup_write, rs_changed_, now, limits_.rs_setup_write);
            wr_fell_ = now;
        } else {  // rising edge: the controller takes the data
            check(Kind::write_low, wr_fell_, now, limits_.write_low);
            check(Kind::data_setup, data_changed_, now, limits_.data_setup);
            wr_rose_ = now;
            hold_pending_ = true;
            if (!pins.rs) last_command_ = static_cast<std::uint8_t>(pins.data & 0xFF);
            ++write_strobes_;
        }
    }
    if (pins.rd != last_.rd && selected) {
        if (!pins.rd) {
            // RAMRD (2Eh) and RAMRDC (3Eh) read frame memory until the next command.
            memory_read_strobe_ = limits_.command_set && pins.rs && (last_command_ == 0x2E || last_command_ == 0x3E);
            const ReadFigures& figures = memory_read_strobe_ ? limits_.memory_read : limits_.register_read;
            check(memory_read_strobe_ ? Kind::memory_read_cycle : Kind::read_cycle, rd_fell_, now, figures.cycle);
            check(memory_read_strobe_ ? Kind::memory_read_high : Kind::read_high, rd_rose_, now, figures.high);
            check(Kind::rs_setup_read, rs_changed_, now, limits_.rs_setup_read);
            rd_fell_ = now;
        } else {
            check(memory_read_strobe_ ? Kind::memory_read_low : Kind::read_low, rd_fell_, now,
                  memory_read_strobe_ ? limits_.memory_read.low : limits_.register_read.low);
            rd_rose_ = now;
            ++read_strobes_;
        }
    }
    measure_read_drive(pins, now);
    last_ = pins;
}

// A read strobe (CS and RD low, RST high) that begins with data lines driven by the MCU
// lasts, for this figure, until the MCU releases them all or the strobe ends.
void BusTiming::measure_read_drive(const panel::BusPins& pins, std::uint64_t now) {
    const bool strobe = !pins.cs && !pins.rd && pins.rst;
    const bool was_strobe = have_last_ && !last_.cs && !last_.rd && last_.rst;
    if (strobe && !was_strobe) {
        read_strobe_began_ = now;
        driving_into_read_ = pins.mcu_drive_mask != 0;
        if (driving_into_read_) ++read_drive_.strobes;
    } else if (was_strobe && driving_into_read_ && (pins.mcu_drive_mask == 0 || !strobe)) {
        const std::uint64_t drove = now - read_strobe_began_;
        if (drove > read_drive_.longest_ps) {
            read_drive_.longest_ps = drove;
            read_drive_.longest_pc = pc_;
        }
        driving_into_read_ = false;
    }
}

void BusTiming::on_data_sample(std::uint64_t cycle) {
    // Only a sample inside a read strobe reads the controller.
    if (!have_last_ || last_.cs || last_.rd || !last_.rst) return;
    if (memory_read_strobe_)
        check(Kind::memory_read_before_data_valid, rd_fell_, ps(cycle), limits_.memory_read.data_valid);
    else
        check(Kind::read_before_data_valid, rd_fell_, ps(cycle), limits_.register_read.data_valid);
}

std::vector<BusTiming::Violation> BusTiming::violations() const {
    std::vector<Violation> out;
    for (const Violation& v : found_)
        if (v.count != 0) out.push_back(v);
    return out;
}

std::vector<BusTiming::Margin> BusTiming::margins() const {
    std::vector<Margin> out;
    for (const Margin& m : margins_)
        if (m.checks != 0) out.push_back(m);
    return out;
}

}  // namespace sim::emu
