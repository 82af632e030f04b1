#include "sim/panel/bus_decoder.h"

namespace sim::panel {

BusDecoder::BusDecoder(bool controller_present, BusTarget& target, TransactionLog& log)
    : present_(controller_present), target_(target), log_(log), previous_(BusPins{}.packed()) {}

void BusDecoder::reset(bool controller_present) {
    present_ = controller_present;
    previous_ = BusPins{}.packed();
    reading_ = false;
    read_value_ = 0;
    read_contention_reported_ = false;
    wr_fell_with_cs_high_ = false;
    rd_fell_with_cs_high_ = false;
    write_data_fault_reported_ = false;
}

namespace {

using Packed = BusPins::Packed;
constexpr bool cs(Packed p) { return (p & BusPins::kCs) != 0; }
constexpr bool rs(Packed p) { return (p & BusPins::kRs) != 0; }
constexpr bool wr(Packed p) { return (p & BusPins::kWr) != 0; }
constexpr bool rd(Packed p) { return (p & BusPins::kRd) != 0; }
constexpr bool rst(Packed p) { return (p & BusPins::kRst) != 0; }
constexpr std::uint16_t data(Packed p) { return static_cast<std::uint16_t>(p >> BusPins::kDataShift); }
constexpr std::uint16_t drive(Packed p) { return static_cast<std::uint16_t>(p >> BusPins::kDriveShift); }

}  // namespace

void BusDecoder::on_change(Packed old, Packed pins) {
    if (!rst(pins)) {
        if (rst(old)) {
            reading_ = false;
            target_.bus_reset();
        }
        wr_fell_with_cs_high_ = rd_fell_with_cs_high_ = false;
        return;
    }
    if (!rst(old)) {
        leave_reset(pins);
        return;
    }
    // Only what the change can trigger: with WR high before and after, the write checks find
    // nothing to do, and so do the read checks with RD high before and after and no read
    // strobe under way.
    if (!(wr(old) && wr(pins))) check_write_strobe(old, pins);
    if (!(rd(old) && rd(pins)) || reading_) check_read_strobe(old, pins);
}

// Out of reset: nothing that moved while RST was low counts as an edge.
void BusDecoder::leave_reset(Packed pins) {
    wr_fell_with_cs_high_ = !wr(pins) && cs(pins);
    rd_fell_with_cs_high_ = !rd(pins) && cs(pins);
    write_data_fault_reported_ = false;
    if (present_ && !cs(pins) && !rd(pins)) begin_read();
}

void BusDecoder::check_write_strobe(Packed old, Packed pins) {
    if (wr(old) && !wr(pins)) {
        wr_fell_with_cs_high_ = cs(pins);
        write_data_fault_reported_ = false;
    }
    if (!wr(old) && !wr(pins) && !cs(old) && !cs(pins) && !write_data_fault_reported_) {
        const std::uint16_t before = data(old) & drive(old);
        const std::uint16_t after = data(pins) & drive(pins);
        if (before != after || drive(old) != drive(pins)) {
            write_data_fault_reported_ = true;
            log_.fault(Fault::Kind::data_changed_during_write, [&] {
                return format("data 0x%04X -> 0x%04X (driven 0x%04X -> 0x%04X) while WR low, index R%02Xh",
                              unsigned{before}, unsigned{after}, unsigned{drive(old)}, unsigned{drive(pins)},
                              unsigned{target_.bus_index()});
            });
        }
    }
    if (!wr(old) && wr(pins)) {
        if (!cs(old)) {
            if (present_) target_.bus_write(rs(old), data(old));
        } else if (wr_fell_with_cs_high_) {
            log_.fault(Fault::Kind::strobe_without_cs, [&] {
                return format("WR pulse with CS high (RS %d, data 0x%04X)", int{rs(old)}, unsigned{data(old)});
            });
        }
    }
}

void BusDecoder::check_read_strobe(Packed old, Packed pins) {
    if (rd(old) && !rd(pins)) rd_fell_with_cs_high_ = cs(pins);
    if (!rd(old) && rd(pins) && cs(old) && rd_fell_with_cs_high_) {
        log_.fault(Fault::Kind::strobe_without_cs, [&] { return format("RD pulse with CS high (RS %d)", int{rs(old)}); });
    }
    if (!present_) return;
    const bool strobe = !cs(pins) && !rd(pins);
    if (reading_ && !strobe) {
        if (drive(old) != 0) report_contention("at the end of", drive(old));
        reading_ = false;
        target_.bus_read_ends(read_value_);
    } else if (reading_) {
        const std::uint16_t newly_driven = drive(pins) & ~drive(old);
        if (newly_driven != 0) report_contention("starting during", newly_driven);
    } else if (strobe) {
        begin_read();  // the MCU may still drive: its release is covered by the output-enable delay
    }
}

void BusDecoder::begin_read() {
    reading_ = true;
    read_contention_reported_ = false;
    read_value_ = target_.bus_read_begins();
}

void BusDecoder::report_contention(const char* when, std::uint16_t mcu_mask) {
    if (read_contention_reported_) return;
    read_contention_reported_ = true;
    log_.fault(Fault::Kind::contention, [&] {
        return format("MCU drives data lines 0x%04X %s a read strobe of R%02Xh", unsigned{mcu_mask}, when,
                      unsigned{target_.bus_index()});
    });
}

}  // namespace sim::panel
