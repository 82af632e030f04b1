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

using namespace decoded;

void BusDecoder::report_data_changed(Packed old, Packed pins) {
    write_data_fault_reported_ = true;
    const std::uint16_t before = data(old) & drive(old);
    const std::uint16_t after = data(pins) & drive(pins);
    log_.fault(Fault::Kind::data_changed_during_write, [&] {
        return format("data 0x%04X -> 0x%04X (driven 0x%04X -> 0x%04X) while WR low, index R%02Xh", unsigned{before},
                      unsigned{after}, unsigned{drive(old)}, unsigned{drive(pins)}, unsigned{target_.bus_index()});
    });
}

void BusDecoder::report_write_without_cs(Packed old) {
    log_.fault(Fault::Kind::strobe_without_cs, [&] {
        return format("WR pulse with CS high (RS %d, data 0x%04X)", int{rs(old)}, unsigned{data(old)});
    });
}

void BusDecoder::report_read_without_cs(Packed old) {
    log_.fault(Fault::Kind::strobe_without_cs, [&] { return format("RD pulse with CS high (RS %d)", int{rs(old)}); });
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
