#include "sim/panel/bus_decoder.h"

namespace sim::panel {

BusDecoder::BusDecoder(bool controller_present, BusTarget& target, TransactionLog& log)
    : present_(controller_present), target_(target), log_(log), previous_(BusPins{}.packed()) {}

void BusDecoder::on_change(const BusPins& old, const BusPins& pins) {
    if (!pins.rst) {
        if (old.rst) {
            reading_ = false;
            target_.bus_reset();
        }
        wr_fell_with_cs_high_ = rd_fell_with_cs_high_ = false;
        return;
    }
    if (!old.rst) {
        leave_reset(pins);
        return;
    }
    check_write_strobe(old, pins);
    check_read_strobe(old, pins);
}

// Out of reset: nothing that moved while RST was low counts as an edge.
void BusDecoder::leave_reset(const BusPins& pins) {
    wr_fell_with_cs_high_ = !pins.wr && pins.cs;
    rd_fell_with_cs_high_ = !pins.rd && pins.cs;
    write_data_fault_reported_ = false;
    if (present_ && !pins.cs && !pins.rd) begin_read();
}

void BusDecoder::check_write_strobe(const BusPins& old, const BusPins& pins) {
    if (old.wr && !pins.wr) {
        wr_fell_with_cs_high_ = pins.cs;
        write_data_fault_reported_ = false;
    }
    if (!old.wr && !pins.wr && !old.cs && !pins.cs && !write_data_fault_reported_) {
        const std::uint16_t before = old.data & old.mcu_drive_mask;
        const std::uint16_t after = pins.data & pins.mcu_drive_mask;
        if (before != after || old.mcu_drive_mask != pins.mcu_drive_mask) {
            write_data_fault_reported_ = true;
            log_.fault(Fault::Kind::data_changed_during_write, [&] {
                return format("data 0x%04X -> 0x%04X (driven 0x%04X -> 0x%04X) while WR low, index R%02Xh",
                              unsigned{before}, unsigned{after}, unsigned{old.mcu_drive_mask},
                              unsigned{pins.mcu_drive_mask}, unsigned{target_.bus_index()});
            });
        }
    }
    if (!old.wr && pins.wr) {
        if (!old.cs) {
            if (present_) target_.bus_write(old.rs, old.data);
        } else if (wr_fell_with_cs_high_) {
            log_.fault(Fault::Kind::strobe_without_cs, [&] {
                return format("WR pulse with CS high (RS %d, data 0x%04X)", int{old.rs}, unsigned{old.data});
            });
        }
    }
}

void BusDecoder::check_read_strobe(const BusPins& old, const BusPins& pins) {
    if (old.rd && !pins.rd) rd_fell_with_cs_high_ = pins.cs;
    if (!old.rd && pins.rd && old.cs && rd_fell_with_cs_high_) {
        log_.fault(Fault::Kind::strobe_without_cs, [&] { return format("RD pulse with CS high (RS %d)", int{old.rs}); });
    }
    if (!present_) return;
    const bool strobe = !pins.cs && !pins.rd;
    if (reading_ && !strobe) {
        if (old.mcu_drive_mask != 0) report_contention("at the end of", old.mcu_drive_mask);
        reading_ = false;
        target_.bus_read_ends(read_value_);
    } else if (reading_) {
        const std::uint16_t newly_driven = pins.mcu_drive_mask & ~old.mcu_drive_mask;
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
