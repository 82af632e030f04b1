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
    : description_(describe(board)),
      board_(board),
      wiring_(description_.wiring),
      register_access_cost_(description_.host_costs.register_access),
      clock_(description_.core_clock_hz) {
    start_mcu();
    panel_ = std::make_unique<panel::Panel>(controller, clock_);
    wire();
}

void Machine::reset_to_power_on(panel::ControllerChoice controller) {
    clock_ = Clock(description_.core_clock_hz);
    mcu_->reset_to_power_on();
    mcu_->set_fast_forward_polling(true);
    panel_->reset_to_power_on(controller);
    busy_passes_ = 0;
    pins_ = panel::BusPins{}.packed();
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

void Machine::rewire(const BusWiring& wiring) {
    wiring_ = wiring;
    wiring_.control_port = description_.wiring.control_port;
    wiring_.data_port = description_.wiring.data_port;
    board_wiring_ = wiring_ == description_.wiring;
    update_bus();
}

Machine::~Machine() {
    if (current_ == this) current_ = nullptr;
}

void Machine::wire() {
    mcu_->set_pins_listener(this);
    update_bus();
}

namespace {

using panel::BusPins;
constexpr BusPins::Packed kControlPins = BusPins::kCs | BusPins::kRs | BusPins::kWr | BusPins::kRd | BusPins::kRst;

// The bus pins in one word from the two ports' registers: a few shifts and masks, with
// constants where the wiring is known when compiled. The control port's share (CS, RS, WR,
// RD, RST) from its levels:
[[gnu::always_inline]] inline BusPins::Packed pack_control(const BusWiring& w, std::uint32_t levels) {
    const auto bit = [levels](unsigned pin, BusPins::Packed to) -> BusPins::Packed {
        return (levels >> pin & 1u) != 0 ? to : 0;
    };
    const BusPins::Packed rst = w.rst == BusWiring::kNoPin ? BusPins::kRst : bit(static_cast<unsigned>(w.rst), BusPins::kRst);
    return bit(w.cs, BusPins::kCs) | bit(w.rs, BusPins::kRs) | bit(w.wr, BusPins::kWr) | bit(w.rd, BusPins::kRd) | rst;
}

// and the data port's (the levels and drive of D0-D15) from its latch and directions.
[[gnu::always_inline]] inline BusPins::Packed pack_data(const BusWiring& w, std::uint32_t latch,
                                                        std::uint32_t output_enable) {
    const std::uint16_t drive = w.from_port(output_enable);
    const std::uint16_t data = static_cast<std::uint16_t>(w.from_port(latch) & drive);
    return BusPins::Packed{data} << BusPins::kDataShift | BusPins::Packed{drive} << BusPins::kDriveShift;
}

}  // namespace

void Machine::update_bus() {
    if (board_ == Board::sam7x) {
        update_bus_on<Board::sam7x>(PinsMoved::any);
    } else {
        update_bus_on<Board::lpc17xx>(PinsMoved::any);
    }
}

inline void Machine::update_bus_wired(PinsMoved moved, const BusWiring& w) {
    const BusPins::Packed control =
        moved == PinsMoved::data ? pins_ & kControlPins : pack_control(w, control_port_->levels());
    const BusPins::Packed data =
        moved == PinsMoved::control ? pins_ & ~kControlPins : pack_data(w, data_port_->latch, data_port_->output_enable);
    const BusPins::Packed pins = control | data;
    const BusPins::Packed rising = pins & ~pins_;
    pins_ = pins;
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
    strobes_ += static_cast<unsigned>((rising & BusPins::kWr) != 0) + static_cast<unsigned>((rising & BusPins::kRd) != 0);
    if (on_bus.listening() || strobes_ > strobe_limit_) [[unlikely]] tell_observers(pins);
}

template <Board B>
void Machine::update_bus_on(PinsMoved moved) {
    if (board_wiring_) [[likely]] {
        update_bus_wired(moved, BoardTraits<B>::wiring);
    } else {
        update_bus_wired(moved, wiring_);
    }
}

void Machine::tell_observers(BusPins::Packed pins) {
    on_bus.notify(BusPins::unpack(pins), clock_.cycles());
    if (strobes_ > strobe_limit_) {
        strobe_limit_ = kNoAlarm;
        const std::function<void()> alarm = std::move(strobe_alarm_);
        strobe_alarm_ = nullptr;
        alarm();
    }
}

template void Machine::update_bus_on<Board::sam7x>(PinsMoved moved);
template void Machine::update_bus_on<Board::lpc17xx>(PinsMoved moved);

void Machine::set_strobe_alarm(std::uint64_t limit, std::function<void()> alarm) {
    strobe_limit_ = limit;
    strobe_alarm_ = std::move(alarm);
}

void Machine::clear_strobe_alarm() {
    strobe_limit_ = kNoAlarm;
    strobe_alarm_ = nullptr;
}

mcu::Access Machine::read(std::uint32_t address, unsigned size, std::uint32_t& value) {
    if (size == 4 && board_ == Board::lpc17xx) return static_cast<mcu::Lpc17xx&>(*mcu_).read_word(address, value);
    return mcu_->read(address, size, value);
}

mcu::Access Machine::write(std::uint32_t address, unsigned size, std::uint32_t value) {
    if (size != 4) return mcu_->write(address, size, value);
    if (board_ == Board::sam7x) return write_word_on<Board::sam7x>(address, value);
    return write_word_on<Board::lpc17xx>(address, value);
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
