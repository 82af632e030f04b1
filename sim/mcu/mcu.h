// Register-level models of the two microcontrollers' peripherals that the firmware uses.
//
// A model turns register accesses into pin levels (and reads pin levels back, pull-ups
// included); the board wiring (sim/board) connects those pins to the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sim/clock/clock.h"

namespace sim::mcu {

// One 32-pin port seen from outside: which pins the MCU drives, at which levels, and the
// levels everything else puts on the pins.
struct PortState {
    std::uint32_t output_enable = 0;  // 1 = MCU drives the pin
    std::uint32_t latch = 0;          // output latch (ODSR / FIOPIN latch)
    std::uint32_t pull_up = 0;        // 1 = pull-up enabled
    std::uint32_t external_mask = 0;  // pins driven from outside (the panel)
    std::uint32_t external_level = 0;

    // The level a pin shows: MCU output, else external driver, else pull-up (1), else 0.
    // Model's choice for a pin nobody drives and without pull-up: it reads 0 (no floating
    // inputs in the model).
    std::uint32_t levels() const {
        const std::uint32_t undriven = ~output_enable;
        const std::uint32_t external = undriven & external_mask;
        const std::uint32_t floating = undriven & ~external_mask;
        return (output_enable & latch) | (external & external_level) | (floating & pull_up);
    }
    // What the outside world (the panel) drives onto the pins now.
    void drive_externally(std::uint32_t mask, std::uint32_t level) {
        external_mask = mask;
        external_level = level & mask;
    }
};

// Result of one register access.
enum class Access { ok, unknown_register };

class Mcu {
public:
    virtual ~Mcu() = default;
    // One register access of `size` bytes (1, 2 or 4). A model answers the sizes its bus
    // takes for that register and unknown_register for the others.
    virtual Access read(std::uint32_t address, unsigned size, std::uint32_t& value) = 0;
    virtual Access write(std::uint32_t address, unsigned size, std::uint32_t value) = 0;
    Access read32(std::uint32_t address, std::uint32_t& value) { return read(address, 4, value); }
    Access write32(std::uint32_t address, std::uint32_t value) { return write(address, 4, value); }

    virtual int port_count() const = 0;
    virtual const PortState& port(int index) const = 0;
    virtual void set_external(int port, std::uint32_t mask, std::uint32_t level) = 0;
    // Core clock the clock registers select right now, in Hz.
    virtual std::uint32_t core_clock_hz() const = 0;
    // Wait states an instruction fetch from flash costs the core, as the flash controller's
    // registers set them now (0 where the chip hides them from the core).
    virtual std::uint32_t flash_wait_states() const = 0;
    // CPU cycles of one flash access as the core sees it where nothing hides the wait states
    // (the LPC17xx flash accelerator's miss): the cycle model charges it.
    virtual unsigned flash_access_cycles() const { return flash_wait_states() + 1u; }
    // Which address ranges the model holds (for the emulator's memory map): base, size.
    struct Region { std::uint32_t base, size; const char* name; };
    virtual int region_count() const = 0;
    virtual Region region(int index) const = 0;

    // A polling loop on a counter of the virtual clock makes no progress on the host, where
    // no instructions run between register reads: with this on, a model lets such a read
    // move the clock on to the event the loop waits for. The emulator leaves it off and lets
    // the instructions count. Models without such a counter ignore it.
    virtual void set_fast_forward_polling(bool on) { static_cast<void>(on); }

    // A polling loop the host build makes at once (Machine::poll_until_set): `count` times
    // over, reads of `address` until a bit of `mask` is set, each read after the clock has
    // moved on by `cycles_per_read`. A model that can tell the outcome of the next `count`
    // such loops from its state makes them here, leaving the clock and itself as the reads
    // one by one would, and returns `count`; otherwise it changes nothing and returns 0.
    virtual std::uint64_t polls_made_at_once(std::uint32_t address, std::uint32_t mask, std::uint64_t count,
                                             std::uint32_t cycles_per_read) {
        static_cast<void>(address), static_cast<void>(mask), static_cast<void>(count),
            static_cast<void>(cycles_per_read);
        return 0;
    }

    // Called after every register write that may have changed pin levels or directions.
    std::function<void()> on_pins_changed;

    // The board wiring's own line to the same event, one direct call on the path every pin
    // change takes (Machine): called before on_pins_changed.
    class PinsListener {
    public:
        virtual void mcu_pins_changed() = 0;

    protected:
        ~PinsListener() = default;
    };
    void set_pins_listener(PinsListener* listener) { pins_listener_ = listener; }

protected:
    void report_pins_changed() {
        if (pins_listener_ != nullptr) pins_listener_->mcu_pins_changed();
        if (on_pins_changed) on_pins_changed();
    }

private:
    PinsListener* pins_listener_ = nullptr;
};

// AT91SAM7X: PIOA, PIOB, PMC, WDT, RSTC, MC (AIC region present, registers read as 0).
// At reset pins are PIO inputs with pull-ups, ODSR 0; the PLL locks and the oscillator
// stabilises after a number of cycles of the virtual clock (model's choice, documented).
class Sam7x final : public Mcu {
public:
    explicit Sam7x(Clock& clock);
    ~Sam7x() override;
    // 32-bit accesses only, as the peripheral bus takes them.
    Access read(std::uint32_t address, unsigned size, std::uint32_t& value) override;
    Access write(std::uint32_t address, unsigned size, std::uint32_t value) override;
    int port_count() const override { return 2; }  // 0 = PIOA, 1 = PIOB
    const PortState& port(int index) const override;
    void set_external(int port, std::uint32_t mask, std::uint32_t level) override;
    std::uint32_t core_clock_hz() const override;
    int region_count() const override;
    Region region(int index) const override;
    // MC_FMR.FWS: the flash's wait states on every fetch from it.
    std::uint32_t flash_wait_states() const override;
    bool watchdog_disabled() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// LPC17xx: GPIO ports 0-4 (FIODIR, FIOMASK, FIOPIN, FIOSET, FIOCLR, with byte and
// half-word forms), SysTick counting virtual CPU cycles, system control (oscillator, PLL0
// with feed, lock, clock selection).
class Lpc17xx final : public Mcu {
public:
    explicit Lpc17xx(Clock& clock);
    ~Lpc17xx() override;
    // Byte and half-word accesses (GPIO has them); other registers: 32-bit only.
    Access read(std::uint32_t address, unsigned size, std::uint32_t& value) override;
    Access write(std::uint32_t address, unsigned size, std::uint32_t value) override;
    int port_count() const override { return 5; }
    const PortState& port(int index) const override;
    void set_external(int port, std::uint32_t mask, std::uint32_t level) override;
    std::uint32_t core_clock_hz() const override;
    int region_count() const override;
    Region region(int index) const override;
    // The flash accelerator hides FLASHCFG's wait states from the core: 0.
    std::uint32_t flash_wait_states() const override { return 0; }
    // A read of SysTick CTRL with COUNTFLAG clear first moves the clock to the next wrap.
    void set_fast_forward_polling(bool on) override;
    // Waits for COUNTFLAG in SysTick CTRL, with fast-forward polling on, once the counter
    // sits at 0 with the flag clear (where every such wait ends): then each wait is one
    // read and one period, as long as a read costs less than a period.
    std::uint64_t polls_made_at_once(std::uint32_t address, std::uint32_t mask, std::uint64_t count,
                                     std::uint32_t cycles_per_read) override;
    // CPU cycles of one flash access, from FLASHCFG.FLASHTIM (the field holds cycles - 1):
    // what the accelerator's miss costs (the cycle model).
    unsigned flash_access_cycles() const override;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sim::mcu
