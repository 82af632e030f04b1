// Register-level models of the two microcontrollers' peripherals that the firmware uses.
//
// A model turns register accesses into pin levels (and reads pin levels back, pull-ups
// included); the board wiring (sim/board) connects those pins to the panel.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sim/clock/clock.h"
#include "sim/mcu/lpc17xx_gpio.h"
#include "sim/mcu/port_state.h"
#include "sim/mcu/sam7x_pio.h"

namespace sim::mcu {

class Mcu {
public:
    virtual ~Mcu() = default;
    // One register access of `size` bytes (1, 2 or 4). A model answers the sizes its bus
    // takes for that register and unknown_register for the others.
    virtual Access read(std::uint32_t address, unsigned size, std::uint32_t& value) = 0;
    virtual Access write(std::uint32_t address, unsigned size, std::uint32_t value) = 0;
    Access read32(std::uint32_t address, std::uint32_t& value) { return read(address, 4, value); }
    Access write32(std::uint32_t address, std::uint32_t value) { return write(address, 4, value); }

    // Back to the state construction leaves, on the same clock, without building the model
    // anew (the fuzz harness resets a board per input): registers, pins and what the outside
    // drives on them. The pin listeners stay.
    virtual void reset_to_power_on() = 0;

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
    // A 32-bit write as write() makes it, but a pin change is returned, not reported: the
    // board wiring's own path (Machine), which updates the bus itself. The PIO registers,
    // which the bus code writes on every strobe, are decoded here inline.
    [[gnu::always_inline]] WriteResult write_word_unreported(std::uint32_t address, std::uint32_t value) {
        const std::uint32_t offset = address - sam7x::kPioaBase;
        if (offset < 2 * sam7x::kPioSize && (offset & 3u) == 0) {
            return pio_[offset / sam7x::kPioSize].write(offset % sam7x::kPioSize, value);
        }
        return write_other(address, value);
    }
    void reset_to_power_on() override;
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
    WriteResult write_other(std::uint32_t address, std::uint32_t value);  // outside the PIOs
    std::array<sam7x::Pio, 2> pio_;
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
    // Word accesses as read() and write() make them, a write's pin change returned rather
    // than reported: the board wiring's own path (Machine), which updates the bus itself.
    // The GPIO ports' word registers, which the bus code uses on every strobe, are decoded
    // here inline.
    [[gnu::always_inline]] Access read_word(std::uint32_t address, std::uint32_t& value) {
        const std::uint32_t offset = address - lpc17xx::kGpioBase;
        if (offset < lpc17xx::kGpioPortStride * lpc17xx::kGpioPorts && (offset & 3u) == 0) {
            value = 0;
            return gpio_[offset / lpc17xx::kGpioPortStride].read_word(offset % lpc17xx::kGpioPortStride, value)
                       ? Access::ok
                       : Access::unknown_register;
        }
        return read(address, 4, value);
    }
    [[gnu::always_inline]] WriteResult write_word_unreported(std::uint32_t address, std::uint32_t value) {
        const std::uint32_t offset = address - lpc17xx::kGpioBase;
        if (offset < lpc17xx::kGpioPortStride * lpc17xx::kGpioPorts && (offset & 3u) == 0) {
            return gpio_[offset / lpc17xx::kGpioPortStride].write_word(offset % lpc17xx::kGpioPortStride, value);
        }
        return write_other(address, 4, value);
    }
    void reset_to_power_on() override;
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
    // Any access but a GPIO word: byte and half-word GPIO, SysTick, system control, PINCON.
    WriteResult write_other(std::uint32_t address, unsigned size, std::uint32_t value);
    std::array<lpc17xx::GpioPort, lpc17xx::kGpioPorts> gpio_;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace sim::mcu
