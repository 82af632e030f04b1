// The MCU side of the simulated panel's bus for the panel model's tests, pin by pin.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/clock/clock.h"
#include "sim/panel/panel.h"

namespace panel_bus {

using sim::panel::BusPins;
using sim::panel::ControllerChoice;
using sim::panel::Fault;
using sim::panel::Panel;

// The MCU side of the bus, one pin change per update, in the order the firmware's bus
// transactions use. Data lines the MCU does not drive read as the pull-ups (1) unless the
// controller drives them.
class Bus {
public:
    explicit Bus(ControllerChoice c) : panel(c, clock) { apply(); }

    sim::Clock clock{100000000};
    Panel panel;
    BusPins pins;

    void apply() {
        clock.advance(1);
        panel.update(pins);
    }
    void set(bool BusPins::*pin, bool level) {
        pins.*pin = level;
        apply();
    }
    void drive(std::uint16_t value) {
        pins.mcu_drive_mask = 0xFFFF;
        pins.data = value;
        apply();
    }
    void release() {
        pins.mcu_drive_mask = 0;
        pins.data = 0;
        apply();
    }
    std::uint16_t sample() const {
        const std::uint16_t controller = panel.drive_mask();
        return static_cast<std::uint16_t>((panel.drive_value() & controller) | (~controller & ~pins.mcu_drive_mask) |
                                          (pins.data & pins.mcu_drive_mask));
    }

    void strobe(bool rs, std::uint16_t value) {
        set(&BusPins::rs, rs);
        set(&BusPins::rd, true);
        drive(value);
        set(&BusPins::wr, false);
        set(&BusPins::wr, true);
    }
    void index(std::uint8_t reg) { strobe(false, reg); }
    void data(std::uint16_t value) { strobe(true, value); }
    void write_reg(std::uint8_t reg, std::uint16_t value) {
        set(&BusPins::cs, false);
        index(reg);
        data(value);
        set(&BusPins::cs, true);
    }
    // RD low, then the lines become inputs, sample, RD high.
    std::uint16_t read_data() {
        set(&BusPins::rs, true);
        set(&BusPins::wr, true);
        set(&BusPins::rd, false);
        release();
        const std::uint16_t value = sample();
        set(&BusPins::rd, true);
        return value;
    }
    std::uint16_t read_reg(std::uint8_t reg) {
        set(&BusPins::cs, false);
        index(reg);
        const std::uint16_t value = read_data();
        set(&BusPins::cs, true);
        return value;
    }
    void burst(std::uint8_t reg, const std::vector<std::uint16_t>& values) {
        set(&BusPins::cs, false);
        index(reg);
        set(&BusPins::rs, true);
        for (std::uint16_t v : values) {
            drive(v);
            set(&BusPins::wr, false);
            set(&BusPins::wr, true);
        }
        set(&BusPins::cs, true);
    }
    void pulse_reset() {
        set(&BusPins::rst, false);
        set(&BusPins::rst, true);
    }

    const Fault* fault(Fault::Kind kind) const {
        for (const Fault& f : panel.faults()) {
            if (f.kind == kind) return &f;
        }
        return nullptr;
    }
    std::uint64_t fault_count(Fault::Kind kind) const {
        const Fault* f = fault(kind);
        return f != nullptr ? f->count : 0;
    }
};

}  // namespace panel_bus
