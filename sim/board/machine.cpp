// The simulated board: the MCU model's pins wired to the panel's bus as the board's
// description says (boards.h).
#include "sim/board/machine.h"

#include <cstdio>
#include <cstdlib>

namespace sim {

void Machine::unknown_register(const char* what, std::uint32_t address) {
    std::fprintf(stderr, "tft32: the firmware %s unknown peripheral register 0x%08X\n", what, address);
    std::abort();
}

Machine::Machine(Board board, panel::ControllerChoice controller)
    : description_(describe(board)), control_(control_masks(description_.wiring)), clock_(description_.core_clock_hz) {
    start_mcu();
    panel_ = std::make_unique<panel::Panel>(controller, clock_);
    wire();
}

void Machine::reset_to_power_on(panel::ControllerChoice controller) {
    clock_ = Clock(description_.core_clock_hz);
    start_mcu();
    panel_->reset_to_power_on(controller);
    busy_passes_ = 0;
    pins_ = panel::BusPins{};
    previous_pins_ = ~panel::BusPins::Packed{0};
    strobes_ = 0;
    wire();
}

void Machine::start_mcu() {
    mcu_ = description_.make_mcu(clock_);
    // The host build runs no instructions between register reads (the emulator turns it off).
    mcu_->set_fast_forward_polling(true);
    control_port_ = &mcu_->port(description_.wiring.control_port);
    data_port_ = &mcu_->port(description_.wiring.data_port);
}

Machine::~Machine() {
    if (current_ == this) current_ = nullptr;
}

void Machine::wire() {
    mcu_->set_pins_listener(this);
    update_bus();
}

Machine::ControlMasks Machine::control_masks(const BusWiring& w) {
    return {1u << w.cs, 1u << w.rs, 1u << w.wr, 1u << w.rd,
            w.rst == BusWiring::kNoPin ? 0u : 1u << static_cast<unsigned>(w.rst)};
}

void Machine::update_bus() {
    const BusWiring& w = description_.wiring;
    const std::uint32_t control = control_port_->levels();
    const std::uint16_t mcu_drive = w.from_port(data_port_->output_enable);
    const panel::BusPins::Packed pins = panel::BusPins::pack(
        (control & control_.cs) != 0, (control & control_.rs) != 0, (control & control_.wr) != 0,
        (control & control_.rd) != 0, (control & control_.rst) == control_.rst,
        static_cast<std::uint16_t>(w.from_port(data_port_->latch) & mcu_drive), mcu_drive);
    pins_ = panel::BusPins::unpack(pins);
    const panel::Panel::Drive drive = panel_->update(pins);
    // What the panel drives onto the data port; handed to the MCU model only when that
    // changes what the port holds from outside.
    if ((drive.mask | data_port_->external_mask) != 0) {  // both 0 most of the time: nothing to hand over
        const std::uint32_t mask = w.to_port(drive.mask);
        const std::uint32_t level = w.to_port(drive.value) & mask;
        if (data_port_->external_mask != mask || data_port_->external_level != level) {
            mcu_->set_external(w.data_port, mask, level);
        }
    }
    // Two tests rather than std::popcount, which without a POPCNT target is a library call.
    const panel::BusPins::Packed rising = pins & ~previous_pins_;
    strobes_ += static_cast<unsigned>((rising & panel::BusPins::kWr) != 0) + static_cast<unsigned>((rising & panel::BusPins::kRd) != 0);
    previous_pins_ = pins;
    on_bus.notify(pins_, clock_.cycles());
    if (strobes_ > strobe_limit_) {
        strobe_limit_ = kNoAlarm;
        const std::function<void()> alarm = std::move(strobe_alarm_);
        strobe_alarm_ = nullptr;
        alarm();
    }
}

void Machine::set_strobe_alarm(std::uint64_t limit, std::function<void()> alarm) {
    strobe_limit_ = limit;
    strobe_alarm_ = std::move(alarm);
}

void Machine::clear_strobe_alarm() {
    strobe_limit_ = kNoAlarm;
    strobe_alarm_ = nullptr;
}

mcu::Access Machine::read(std::uint32_t address, unsigned size, std::uint32_t& value) {
    return mcu_->read(address, size, value);
}

mcu::Access Machine::write(std::uint32_t address, unsigned size, std::uint32_t value) {
    return mcu_->write(address, size, value);
}

void Machine::batch_busy_passes(std::uint64_t passes) {
    clock_.advance(passes * description_.host_costs.busy_pass);
    busy_passes_ += passes;
}

void Machine::poll_until_set(std::uint32_t address, std::uint32_t mask, std::uint64_t count) {
    while (count != 0) {
        count -= mcu_->polls_made_at_once(address, mask, count, description_.host_costs.register_access);
        if (count == 0) return;
        while ((read32(address) & mask) == 0) {
        }
        --count;
    }
}

void Machine::pause(std::uint64_t milliseconds) {
    if (milliseconds >= 100) on_scene.notify(milliseconds);
}

void Machine::pause_ended() { on_pause_end.notify(); }

}  // namespace sim
