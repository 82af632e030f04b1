// The panel's side of the 8080 bus: turns pin levels into transactions for the controller
// behind it and judges the MCU's side of the bus.
//
// Model's choices:
// - A write is latched on the rising edge of WR while CS is low, RS selecting index or data.
// - A read strobe begins when CS and RD are both low and ends when either rises; either way
//   it completes one read. The controller drives all sixteen lines during the strobe.
// - RST low holds the controller in reset (its registers return to their defaults): it
//   accepts no strobe and drives no line, and nothing that moved while RST was low counts
//   as an edge when it rises. Tested by PanelControllerTest.NothingIsAcceptedOrSeenWhileInReset.
// - When several pins change in one update, falling strobe edges see the new CS level and
//   rising edges the old CS, RS and data levels (the strobe edge is taken to come first).
// - With no controller fitted nothing is accepted or answered; the bus-rule checks (strobe
//   without CS, data changed during a write) still run, since they judge the MCU's side.
// - The controller's output-enable delay covers the MCU releasing the data lines just after
//   RD falls: driving at the start of the strobe is not yet contention; driving at its end,
//   or starting to drive during it, is.
#pragma once

#include <cstdint>

#include "sim/panel/panel.h"
#include "sim/panel/transaction_log.h"

namespace sim::panel {

// What the decoder hands to the controller.
class BusTarget {
public:
    virtual void bus_reset() = 0;                              // RST fell
    virtual void bus_write(bool rs, std::uint16_t value) = 0;  // a write strobe with CS low
    virtual std::uint16_t bus_read_begins() = 0;               // returns the value to drive
    virtual void bus_read_ends(std::uint16_t value) = 0;  // the value it drove
    virtual std::uint8_t bus_index() const = 0;                // the index register, for fault details

protected:
    ~BusTarget() = default;
};

class BusDecoder {
public:
    BusDecoder(bool controller_present, BusTarget& target, TransactionLog& log);
    // As constructed, with or without a controller behind it, for the same target and log.
    void reset(bool controller_present);

    // Called with the pin levels whenever any may have changed.
    void update(BusPins::Packed pins) {
        if (pins == previous_) return;
        // Only data lines moved, with WR high and no read strobe under way: no edge, and
        // nothing the bus rules judge (they look at the data while WR is low or during a
        // read). Most changes are of this kind: the MCU setting up the next word.
        if (((pins ^ previous_) & kControl) == 0 && passes_over_data_changes()) {
            previous_ = pins;
            return;
        }
        const BusPins::Packed old = previous_;
        previous_ = pins;
        on_change(old, pins);
    }

    // A change of the data lines alone would change nothing but the levels seen last: WR is
    // high and no read strobe is under way (the case update() passes over).
    bool passes_over_data_changes() const { return (previous_ & BusPins::kWr) != 0 && !reading_; }

    bool driving() const { return reading_; }
    std::uint16_t drive_value() const { return reading_ ? read_value_ : 0; }
    // RST is low now.
    bool reset_held() const { return (previous_ & BusPins::kRst) == 0; }

private:
    static constexpr BusPins::Packed kControl = BusPins::kCs | BusPins::kRs | BusPins::kWr | BusPins::kRd | BusPins::kRst;
    // The levels travel packed (BusPins::Packed) and are tested bit by bit: unpacking both
    // words on every change cost more than the checks. The edge logic is inline (below), so
    // that the panel's update makes it without calls; the fault reports are not.
    void on_change(BusPins::Packed old, BusPins::Packed pins);
    void leave_reset(BusPins::Packed pins);
    void check_write_strobe(BusPins::Packed old, BusPins::Packed pins);
    void check_read_strobe(BusPins::Packed old, BusPins::Packed pins);
    void begin_read();
    void report_data_changed(BusPins::Packed old, BusPins::Packed pins);
    void report_write_without_cs(BusPins::Packed old);
    void report_read_without_cs(BusPins::Packed old);
    void report_contention(const char* when, std::uint16_t mcu_mask);

    bool present_;
    BusTarget& target_;
    TransactionLog& log_;

    BusPins::Packed previous_;  // the levels seen last
    bool reading_ = false;
    std::uint16_t read_value_ = 0;
    bool read_contention_reported_ = false;
    bool wr_fell_with_cs_high_ = false;
    bool rd_fell_with_cs_high_ = false;
    bool write_data_fault_reported_ = false;
};

namespace decoded {
using Packed = BusPins::Packed;
constexpr bool cs(Packed p) { return (p & BusPins::kCs) != 0; }
constexpr bool rs(Packed p) { return (p & BusPins::kRs) != 0; }
constexpr bool wr(Packed p) { return (p & BusPins::kWr) != 0; }
constexpr bool rd(Packed p) { return (p & BusPins::kRd) != 0; }
constexpr bool rst(Packed p) { return (p & BusPins::kRst) != 0; }
constexpr std::uint16_t data(Packed p) { return static_cast<std::uint16_t>(p >> BusPins::kDataShift); }
constexpr std::uint16_t drive(Packed p) { return static_cast<std::uint16_t>(p >> BusPins::kDriveShift); }
}  // namespace decoded

inline void BusDecoder::on_change(BusPins::Packed old, BusPins::Packed pins) {
    using namespace decoded;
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
inline void BusDecoder::leave_reset(BusPins::Packed pins) {
    using namespace decoded;
    wr_fell_with_cs_high_ = !wr(pins) && cs(pins);
    rd_fell_with_cs_high_ = !rd(pins) && cs(pins);
    write_data_fault_reported_ = false;
    if (present_ && !cs(pins) && !rd(pins)) begin_read();
}

inline void BusDecoder::check_write_strobe(BusPins::Packed old, BusPins::Packed pins) {
    using namespace decoded;
    if (wr(old) && !wr(pins)) {
        wr_fell_with_cs_high_ = cs(pins);
        write_data_fault_reported_ = false;
    }
    if (!wr(old) && !wr(pins) && !cs(old) && !cs(pins) && !write_data_fault_reported_) {
        if ((data(old) & drive(old)) != (data(pins) & drive(pins)) || drive(old) != drive(pins)) {
            report_data_changed(old, pins);
        }
    }
    if (!wr(old) && wr(pins)) {
        if (!cs(old)) {
            if (present_) target_.bus_write(rs(old), data(old));
        } else if (wr_fell_with_cs_high_) {
            report_write_without_cs(old);
        }
    }
}

inline void BusDecoder::check_read_strobe(BusPins::Packed old, BusPins::Packed pins) {
    using namespace decoded;
    if (rd(old) && !rd(pins)) rd_fell_with_cs_high_ = cs(pins);
    if (!rd(old) && rd(pins) && cs(old) && rd_fell_with_cs_high_) report_read_without_cs(old);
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

}  // namespace sim::panel
