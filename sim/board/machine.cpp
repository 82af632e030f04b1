// The simulated board: the MCU model's pins wired to the panel's bus as the board's
// description says (boards.h).
#include "sim/board/machine.h"

#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

constexpr bool bit(std::uint32_t value, unsigned n) { return (value >> n) & 1u; }

Machine* g_current = nullptr;

[[noreturn]] void unknown_register(const char* what, std::uint32_t address) {
    std::fprintf(stderr, "tft32: the firmware %s unknown peripheral register 0x%08X\n", what, address);
    std::abort();
}

}  // namespace

Machine::Machine(Board board, panel::ControllerChoice controller)
    : description_(describe(board)), clock_(description_.core_clock_hz) {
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
    wire();
}

void Machine::start_mcu() {
    mcu_ = description_.make_mcu(clock_);
    // The host build runs no instructions between register reads (the emulator turns it off).
    mcu_->set_fast_forward_polling(true);
}

Machine::~Machine() {
    if (g_current == this) g_current = nullptr;
}

void Machine::wire() {
    mcu_->on_pins_changed = [this] { update_bus(); };
    update_bus();
}

panel::BusPins Machine::read_pins() const {
    const BusWiring& w = description_.wiring;
    const std::uint32_t control = mcu_->port(w.control_port).levels();
    const mcu::PortState& data = mcu_->port(w.data_port);
    panel::BusPins pins;
    pins.cs = bit(control, w.cs);
    pins.rs = bit(control, w.rs);
    pins.wr = bit(control, w.wr);
    pins.rd = bit(control, w.rd);
    pins.rst = w.rst == BusWiring::kNoPin || bit(control, static_cast<unsigned>(w.rst));
    pins.mcu_drive_mask = w.from_port(data.output_enable);
    pins.data = static_cast<std::uint16_t>(w.from_port(data.latch) & pins.mcu_drive_mask);
    return pins;
}

void Machine::drive_data_from_panel() {
    const BusWiring& w = description_.wiring;
    mcu_->set_external(w.data_port, w.to_port(panel_->drive_mask()), w.to_port(panel_->drive_value()));
}

void Machine::update_bus() {
    pins_ = read_pins();
    panel_->update(pins_);
    drive_data_from_panel();
    on_bus.notify(pins_, clock_.cycles());
}

std::uint32_t Machine::read32(std::uint32_t address, bool charge) {
    if (charge) clock_.advance(description_.host_costs.register_access);
    std::uint32_t value = 0;
    if (mcu_->read32(address, value) != mcu::Access::ok) unknown_register("read", address);
    return value;
}

void Machine::write32(std::uint32_t address, std::uint32_t value, bool charge) {
    if (charge) clock_.advance(description_.host_costs.register_access);
    if (mcu_->write32(address, value) != mcu::Access::ok) unknown_register("wrote", address);
}

mcu::Access Machine::read(std::uint32_t address, unsigned size, std::uint32_t& value) {
    return mcu_->read(address, size, value);
}

mcu::Access Machine::write(std::uint32_t address, unsigned size, std::uint32_t value) {
    return mcu_->write(address, size, value);
}

void Machine::nop() { clock_.advance(description_.host_costs.nop); }

void Machine::busy_pass() {
    clock_.advance(description_.host_costs.busy_pass);
    ++busy_passes_;
}

void Machine::batch_busy_passes(std::uint64_t passes) {
    clock_.advance(passes * description_.host_costs.busy_pass);
    busy_passes_ += passes;
}

void Machine::pause(std::uint64_t milliseconds) {
    if (milliseconds >= 100) on_scene.notify(milliseconds);
}

void Machine::pause_ended() { on_pause_end.notify(); }

Machine* Machine::current() { return g_current; }
void Machine::set_current(Machine* machine) { g_current = machine; }

}  // namespace sim
