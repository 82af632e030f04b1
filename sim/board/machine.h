// A simulated board: the MCU model, the panel and the wires between them, on one clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sim/board/boards.h"
#include "sim/clock/clock.h"
#include "sim/mcu/mcu.h"
#include "sim/board/observers.h"
#include "sim/panel/panel.h"

namespace sim {

class Machine final : private mcu::Mcu::PinsListener {
public:
    Machine(Board board, panel::ControllerChoice controller);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Back to the state the constructor leaves, with `controller` on the bus: the MCU model
    // anew, the clock at zero, the panel at power-on (Panel::reset_to_power_on). Observers
    // stay subscribed and hear the first pin levels. For callers that need a fresh board per
    // run without building one (the fuzz harness).
    void reset_to_power_on(panel::ControllerChoice controller);

    Board board() const { return description_.board; }
    const BoardDescription& description() const { return description_; }
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    mcu::Mcu& mcu() { return *mcu_; }
    panel::Panel& panel() { return *panel_; }
    const panel::Panel& panel() const { return *panel_; }

    // Register access from the firmware (host build) or the emulator's MMIO. On the host
    // each access also costs HostCosts::register_access cycles; `charge` = false for the
    // emulator, which counts cycles itself. An unknown register stops the run with a
    // message naming the address.
    std::uint32_t read32(std::uint32_t address, bool charge = true) {
        if (charge) clock_.advance(description_.host_costs.register_access);
        std::uint32_t value = 0;
        if (mcu_->read32(address, value) != mcu::Access::ok) unknown_register("read", address);
        return value;
    }
    void write32(std::uint32_t address, std::uint32_t value, bool charge = true) {
        if (charge) clock_.advance(description_.host_costs.register_access);
        if (mcu_->write32(address, value) != mcu::Access::ok) unknown_register("wrote", address);
    }
    mcu::Access read(std::uint32_t address, unsigned size, std::uint32_t& value);
    mcu::Access write(std::uint32_t address, unsigned size, std::uint32_t value);

    // Host timebase hooks.
    void nop() { clock_.advance(description_.host_costs.nop); }
    void busy_pass() {
        clock_.advance(description_.host_costs.busy_pass);
        ++busy_passes_;
    }
    // `passes` passes at once: the same clock and count as one call each.
    void batch_busy_passes(std::uint64_t passes);
    std::uint64_t busy_passes() const { return busy_passes_; }
    // The firmware's loop that reads `address` (each read charged as read32 charges it)
    // until a bit of `mask` is set, `count` times over: the same clock and model state as
    // the loop, the reads made at once where the MCU model can tell their outcome.
    void poll_until_set(std::uint32_t address, std::uint32_t mask, std::uint64_t count);

    // Observers (observers.h): subscribe with on_scene.add(...), which returns the
    // subscription that keeps the observer in the list.
    //
    // A delay_ms call is starting: pauses of 100 ms or more end a scene (the argument is
    // the pause in milliseconds).
    void pause(std::uint64_t milliseconds);
    Observers<std::uint64_t> on_scene;
    // The delay_ms call has returned (where the runner can tell: the host build). Without
    // it a scene's drawing is taken to resume after exactly the pause asked for.
    void pause_ended();
    Observers<> on_pause_end;

    // Every bus pin change, with the virtual clock (timing checks, traces, fuzz oracles).
    Observers<const panel::BusPins&, std::uint64_t> on_bus;
    // The bus pins as the MCU presents them now.
    const panel::BusPins& bus_pins() const { return pins_; }

    // The strobes the MCU has made on the bus since power-on (WR or RD rising, whatever the
    // panel does with them), counted at every pin change without an observer: a budget that
    // heard every change through on_bus cost the fuzz harnesses a sixth of their time.
    std::uint64_t strobes() const { return strobes_; }
    // `alarm` is called once, at the pin change (after its observers) that takes strobes()
    // past `limit`; it may throw to cut the run short. Setting another alarm replaces it.
    void set_strobe_alarm(std::uint64_t limit, std::function<void()> alarm);
    void clear_strobe_alarm();

    // The machine the host build's register helper talks to.
    static Machine* current() { return current_; }
    static void set_current(Machine* machine) { current_ = machine; }

private:
    [[noreturn]] static void unknown_register(const char* what, std::uint32_t address);
    void start_mcu();
    void wire();
    void update_bus();
    void mcu_pins_changed() override { update_bus(); }

    static inline Machine* current_ = nullptr;

    // The control pins as masks of the control port, from the wiring; a reset line that is
    // not wired has mask 0 and reads high.
    struct ControlMasks {
        std::uint32_t cs, rs, wr, rd, rst;
    };
    static ControlMasks control_masks(const BusWiring& wiring);

    const BoardDescription& description_;
    const ControlMasks control_;
    // The bus's two ports, as the MCU model keeps them (read on every pin change).
    const mcu::PortState* control_port_ = nullptr;
    const mcu::PortState* data_port_ = nullptr;
    Clock clock_;
    std::unique_ptr<mcu::Mcu> mcu_;
    std::unique_ptr<panel::Panel> panel_;
    std::uint64_t busy_passes_ = 0;
    panel::BusPins pins_;
    // The strobe count: the levels of the change before (high before the first, so the first
    // levels end no strobe), the count, the alarm's limit (kNoAlarm: none) and the alarm.
    static constexpr std::uint64_t kNoAlarm = ~std::uint64_t{0};
    panel::BusPins::Packed previous_pins_ = ~panel::BusPins::Packed{0};
    std::uint64_t strobes_ = 0;
    std::uint64_t strobe_limit_ = kNoAlarm;
    std::function<void()> strobe_alarm_;
};

// Installs a machine as current for the host build and removes it again (RAII).
class CurrentMachine {
public:
    explicit CurrentMachine(Machine& machine) : previous_(Machine::current()) {
        Machine::set_current(&machine);
    }
    ~CurrentMachine() { Machine::set_current(previous_); }
    CurrentMachine(const CurrentMachine&) = delete;
    CurrentMachine& operator=(const CurrentMachine&) = delete;

private:
    Machine* previous_;
};

}  // namespace sim
