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
    }
    return "?";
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
    if (since == kNever || now < since) return;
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
            ++write_strobes_;
        }
    }
    if (pins.rd != last_.rd && selected) {
        if (!pins.rd) {
            check(Kind::read_cycle, rd_fell_, now, limits_.read_cycle);
            check(Kind::read_high, rd_rose_, now, limits_.read_high);
            check(Kind::rs_setup_read, rs_changed_, now, limits_.rs_setup_read);
            rd_fell_ = now;
        } else {
            check(Kind::read_low, rd_fell_, now, limits_.read_low);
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
    check(Kind::read_before_data_valid, rd_fell_, ps(cycle), limits_.read_data_valid);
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
