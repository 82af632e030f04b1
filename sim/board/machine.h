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
    // Which pins carry the bus: the board's (description().wiring) until rewired. `wiring`
    // keeps the board's two ports (an image's own pin assignment, image_wiring.h); the bus
    // is read anew at once.
    const BusWiring& wiring() const { return wiring_; }
    void rewire(const BusWiring& wiring);
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    mcu::Mcu& mcu() { return *mcu_; }
    panel::Panel& panel() { return *panel_; }
    const panel::Panel& panel() const { return *panel_; }

    // Register access from the firmware (host build) or the emulator's MMIO. On the host
    // each access also costs HostCosts::register_access cycles; `charge` = false for the
    // emulator, which counts cycles itself. An unknown register stops the run with a
    // message naming the address.
    //
    // Both are compiled per board: the MCU model's own decode of the bus code's registers,
    // inline, then the bus update of that board's wiring, without a virtual call between.
    [[gnu::always_inline]] std::uint32_t read32(std::uint32_t address, bool charge = true) {
        if (charge) clock_.advance(register_access_cost_);
        std::uint32_t value = 0;
        const mcu::Access result = board_ == Board::lpc17xx
                                       ? static_cast<mcu::Lpc17xx&>(*mcu_).read_word(address, value)
                                       : mcu_->read32(address, value);
        if (result != mcu::Access::ok) unknown_register("read", address);
        return value;
    }
    [[gnu::always_inline]] void write32(std::uint32_t address, std::uint32_t value, bool charge = true) {
        if (charge) clock_.advance(register_access_cost_);
        if (board_ == Board::sam7x) {
            write32_on<Board::sam7x>(address, value);
        } else {
            write32_on<Board::lpc17xx>(address, value);
        }
    }
    // Any size, uncharged, the result returned (the emulator's MMIO): word accesses take the
    // same per-board path as read32 and write32.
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
    // The application asked for the screen to be kept now (tft32_snapshot), under `name`.
    void snapshot(const std::string& name) { on_snapshot.notify(name); }
    Observers<const std::string&> on_snapshot;

    // Every bus pin change, with the virtual clock (timing checks, traces, fuzz oracles).
    Observers<const panel::BusPins&, std::uint64_t> on_bus;
    // The bus pins as the MCU presents them now.
    panel::BusPins bus_pins() const { return panel::BusPins::unpack(pins_); }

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
    template <Board B>
    [[gnu::always_inline]] void write32_on(std::uint32_t address, std::uint32_t value) {
        if (write_word_on<B>(address, value) != mcu::Access::ok) unknown_register("wrote", address);
    }
    template <Board B>
    [[gnu::always_inline]] mcu::Access write_word_on(std::uint32_t address, std::uint32_t value) {
        switch (static_cast<typename BoardTraits<B>::Model&>(*mcu_).write_word_unreported(address, value)) {
            case mcu::WriteResult::ok: return mcu::Access::ok;
            case mcu::WriteResult::pins_changed: {
                // What Mcu::write reports: this machine first, then the model's own callback.
                // A write among one bus port's registers moves only that port's share of the
                // bus pins.
                using Traits = BoardTraits<B>;
                const PinsMoved moved = Traits::in_port(address, Traits::wiring.data_port)      ? PinsMoved::data
                                        : Traits::in_port(address, Traits::wiring.control_port) ? PinsMoved::control
                                                                                                 : PinsMoved::any;
                update_bus_on<B>(moved);
                if (mcu_->on_pins_changed) mcu_->on_pins_changed();
                return mcu::Access::ok;
            }
            case mcu::WriteResult::unknown_register: break;
        }
        return mcu::Access::unknown_register;
    }
    void update_bus();
    // Which bus pins a change may have moved: those of the data port, of the control port,
    // or any.
    enum class PinsMoved : std::uint8_t { data, control, any };
    template <Board B>
    void update_bus_on(PinsMoved moved);
    [[gnu::always_inline]] inline void update_bus_wired(PinsMoved moved, const BusWiring& w);
    // The observers of a pin change, then the strobe alarm if the count has passed its limit:
    // out of the way of the change's usual path, which has neither.
    [[gnu::noinline]] void tell_observers(panel::BusPins::Packed pins);
    void mcu_pins_changed() override { update_bus(); }

    static inline Machine* current_ = nullptr;

    const BoardDescription& description_;
    const Board board_;
    BusWiring wiring_;
    bool board_wiring_ = true;  // wiring_ is the board's own: the bus update's constants
    const std::uint32_t register_access_cost_;
    // The bus's two ports, as the MCU model keeps them (read on every pin change).
    const mcu::PortState* control_port_ = nullptr;
    const mcu::PortState* data_port_ = nullptr;
    Clock clock_;
    std::unique_ptr<mcu::Mcu> mcu_;
    std::unique_ptr<panel::Panel> panel_;
    std::uint64_t busy_passes_ = 0;
    // The bus pins as the last change left them: also the levels before the next change, whose
    // rising WR and RD edges count as strobes (high before the first levels, which end none).
    panel::BusPins::Packed pins_ = panel::BusPins{}.packed();
    // The strobe count, the alarm's limit (kNoAlarm: none) and the alarm.
    static constexpr std::uint64_t kNoAlarm = ~std::uint64_t{0};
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
