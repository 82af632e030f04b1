// LPC17xx peripheral model: fast GPIO ports 0-4, SysTick, system control (clocks, PLL0).
//
// Model's choices:
// - Start-up times in cycles of the virtual clock: OSCSTAT rises 256 cycles after SCS sets
//   OSCEN; PLOCK0 rises 512 cycles after a feed enables PLL0 (or changes its set-up while
//   enabled).
// - The CPU clock follows the registers at once. A source that is not running yet still
//   counts at its nominal rate; PLL0 feeds the CPU clock only while enabled, connected and
//   locked.
// - SysTick counts cycles of the virtual clock whatever CLKSOURCE says; VAL is 0 at reset.
//   LOAD 0 stops the counter at 0 after its next wrap, as on the Cortex-M3.
// - FIOPIN and FIOSET read 0 in masked bits; FIOCLR reads 0.
// - The PLL0 feed is the two writes 0xAA, 0x55 with no other system-control access in
//   between; anything else cancels it.
// - Write-only registers read as 0; writes to read-only registers are accepted and ignored.
// - Pin modes (PINCON PINMODE0-9, two bits a pin, reset 00 = pull-up, LPC17xx user manual,
//   pin connect block) reach the pins: only 00 pulls an undriven pin up. 11 (pull-down),
//   10 (neither) and 01 (repeater, which would keep the last level) leave it at 0.
//   PINSEL and PINMODE_OD are stored and change nothing: the firmware keeps every pin GPIO
//   and push-pull.
#include <array>

#include "sim/mcu/mcu.h"

namespace sim::mcu {

namespace {

constexpr std::uint32_t kInternalRcHz = 4000000u;
constexpr std::uint32_t kMainOscillatorHz = 12000000u;
constexpr std::uint32_t kRtcOscillatorHz = 32768u;

using lpc17xx::GpioPort;
using lpc17xx::kGpioBase;
using lpc17xx::kGpioPorts;
using lpc17xx::kGpioPortStride;
using lpc17xx::kGpioSize;
namespace gpio = lpc17xx::gpio;
constexpr std::uint32_t kSysTickBase = 0xE000E010u;
constexpr std::uint32_t kSysTickSize = 0x10u;
constexpr std::uint32_t kSysconBase = 0x400FC000u;
constexpr std::uint32_t kSysconSize = 0x4000u;
constexpr std::uint32_t kPinconBase = 0x4002C000u;
constexpr std::uint32_t kPinconSize = 0x80u;

constexpr std::array<Mcu::Region, 4> kRegions{{
    {kGpioBase, kGpioSize, "GPIO"},
    {kSysTickBase, kSysTickSize, "SysTick"},
    {kSysconBase, kSysconSize, "SYSCON"},
    {kPinconBase, kPinconSize, "PINCON"},
}};

namespace pincon {
constexpr std::uint32_t PINSEL10 = 0x028;  // PINSEL0-10 from 0
constexpr std::uint32_t PINMODE0 = 0x040, PINMODE9 = 0x064;
constexpr std::uint32_t PINMODE_OD0 = 0x068, PINMODE_OD4 = 0x078, I2CPADCFG = 0x07C;
constexpr std::uint32_t kPullUp = 0b00;
}  // namespace pincon

namespace systick {
constexpr std::uint32_t CTRL = 0x0, LOAD = 0x4, VAL = 0x8, CALIB = 0xC;
constexpr std::uint32_t CTRL_ENABLE = 1u << 0;
constexpr std::uint32_t CTRL_TICKINT = 1u << 1;
constexpr std::uint32_t CTRL_CLKSOURCE = 1u << 2;
constexpr std::uint32_t CTRL_COUNTFLAG = 1u << 16;
constexpr std::uint32_t kCounterMask = 0x00FFFFFFu;
// TENMS: reload for 10 ms at 100 MHz.
constexpr std::uint32_t kCalib = 0x000F423Fu;
}  // namespace systick

namespace sc {
constexpr std::uint32_t FLASHCFG = 0x000, PLL0CON = 0x080, PLL0CFG = 0x084, PLL0STAT = 0x088;
constexpr std::uint32_t PLL0FEED = 0x08C, PCONP = 0x0C4, CCLKCFG = 0x104, CLKSRCSEL = 0x10C;
constexpr std::uint32_t SCS = 0x1A0, PCLKSEL0 = 0x1A8, PCLKSEL1 = 0x1AC;

constexpr std::uint32_t FLASHCFG_RESET = 0x303Au;
constexpr std::uint32_t PCONP_RESET = 0x042887DEu;
constexpr std::uint32_t PLLE = 1u << 0;
constexpr std::uint32_t PLLC = 1u << 1;
constexpr std::uint32_t CFG_MASK = 0x00FF7FFFu;  // MSEL0 0-14, NSEL0 16-23
constexpr std::uint32_t STAT_PLLE = 1u << 24;
constexpr std::uint32_t STAT_PLLC = 1u << 25;
constexpr std::uint32_t STAT_PLOCK = 1u << 26;
constexpr std::uint32_t SCS_WRITABLE = (1u << 4) | (1u << 5);  // OSCRANGE, OSCEN
constexpr std::uint32_t SCS_OSCEN = 1u << 5;
constexpr std::uint32_t SCS_OSCSTAT = 1u << 6;

constexpr std::uint64_t kOscillatorStartCycles = 256;
constexpr std::uint64_t kPllLockCycles = 512;
}  // namespace sc

// The SysTick down-counter, evaluated lazily against the virtual clock: `value` is the
// count at cycle `anchor`; sync() brings both to the present.
struct SysTick {
    std::uint32_t ctrl = 0;  // ENABLE, TICKINT, CLKSOURCE
    std::uint32_t load = 0;
    std::uint32_t value = 0;
    std::uint64_t anchor = 0;
    bool countflag = false;

    bool enabled() const { return (ctrl & systick::CTRL_ENABLE) != 0; }

    // Cycles from the anchor to the next 1 -> 0 step, or 0 if there is none.
    std::uint64_t cycles_to_wrap() const {
        if (value != 0) return value;
        return load != 0 ? std::uint64_t{load} + 1u : 0u;
    }

    void sync(std::uint64_t now) {
        if (!enabled() || now <= anchor) {
            anchor = now > anchor ? now : anchor;
            return;
        }
        const std::uint64_t elapsed = now - anchor;
        anchor = now;
        const std::uint64_t first_wrap = cycles_to_wrap();
        if (first_wrap != 0 && elapsed >= first_wrap) countflag = true;
        if (elapsed <= value) {
            value -= static_cast<std::uint32_t>(elapsed);
        } else if (load == 0) {
            value = 0;
        } else {
            // At 0 the next cycle reloads LOAD, so one period is LOAD + 1 cycles.
            const std::uint64_t period = std::uint64_t{load} + 1u;
            const std::uint64_t into_period = (elapsed - value - 1u) % period;
            value = static_cast<std::uint32_t>(load - into_period);
        }
    }
};

std::uint32_t lane_mask(std::uint32_t lane, unsigned size) {
    const std::uint32_t width = size == 4 ? 0xFFFFFFFFu : ((1u << (8u * size)) - 1u);
    return width << (8u * lane);
}

}  // namespace

// Everything but the GPIO ports, which the Lpc17xx object holds (lpc17xx_gpio.h). Pointers
// rather than references, so that a reset is an assignment of a fresh state.
struct Lpc17xx::State {
    State(Clock& c, std::array<GpioPort, kGpioPorts>& g) : clock(&c), gpio(&g) {}

    Clock* clock;
    std::array<GpioPort, kGpioPorts>* gpio;
    std::array<std::uint32_t, 32> pincon{};  // the pin connect block's words, reset 0
    SysTick systick;
    bool fast_forward = false;

    std::uint32_t flashcfg = sc::FLASHCFG_RESET;
    std::uint32_t pll0con = 0, pll0cfg = 0;           // as written, not yet fed
    std::uint32_t pll0con_active = 0, pll0cfg_active = 0;
    std::uint64_t pll_lock_at = 0;
    bool feed_armed = false;                           // 0xAA seen
    std::uint32_t pconp = sc::PCONP_RESET;
    std::uint32_t cclkcfg = 0, clksrcsel = 0, scs = 0, pclksel0 = 0, pclksel1 = 0;
    std::uint64_t oscillator_ready_at = 0;

    std::uint64_t now() const { return clock->cycles(); }

    // ---- GPIO ----

    Access gpio_access(std::uint32_t address, unsigned size, bool write, std::uint32_t& value, bool& pins_changed) {
        const std::uint32_t offset = address - kGpioBase;
        const std::uint32_t port_index = offset / kGpioPortStride;
        if (port_index >= static_cast<std::uint32_t>(kGpioPorts)) return Access::unknown_register;
        GpioPort& port = (*gpio)[port_index];
        const std::uint32_t reg = offset % kGpioPortStride & ~3u;
        const std::uint32_t lane = offset & 3u;
        const std::uint32_t lanes = lane_mask(lane, size);
        const std::uint32_t shift = 8u * lane;
        std::uint32_t* stored = nullptr;
        switch (reg) {
            case gpio::FIODIR: stored = &port.pins.output_enable; break;
            case gpio::FIOMASK: stored = &port.mask; break;
            case gpio::FIOPIN: case gpio::FIOSET: case gpio::FIOCLR: break;
            default: return Access::unknown_register;
        }
        if (!write) {
            std::uint32_t word = 0;
            switch (reg) {
                case gpio::FIOPIN: word = port.pins.levels() & ~port.mask; break;
                case gpio::FIOSET: word = port.pins.latch & ~port.mask; break;
                case gpio::FIOCLR: word = 0; break;
                default: word = *stored; break;
            }
            value = (word & lanes) >> shift;
            return Access::ok;
        }
        const std::uint32_t bits = (value << shift) & lanes;
        const std::uint32_t writable = lanes & ~port.mask;
        const PortState before = port.pins;
        switch (reg) {
            case gpio::FIOPIN: port.pins.latch = (port.pins.latch & ~writable) | (bits & writable); break;
            case gpio::FIOSET: port.pins.latch |= bits & writable; break;
            case gpio::FIOCLR: port.pins.latch &= ~(bits & writable); break;
            default: *stored = (*stored & ~lanes) | bits; break;
        }
        pins_changed = port.pins.latch != before.latch || port.pins.output_enable != before.output_enable;
        return Access::ok;
    }

    // ---- SysTick ----

    Access systick_read(std::uint32_t offset, std::uint32_t& value) {
        SysTick& t = systick;
        t.sync(now());
        switch (offset) {
            case systick::CTRL:
                if (fast_forward && t.enabled() && !t.countflag) {
                    const std::uint64_t wait = t.cycles_to_wrap();
                    if (wait != 0) {
                        clock->advance(wait);
                        t.sync(now());
                    }
                }
                value = t.ctrl | (t.countflag ? systick::CTRL_COUNTFLAG : 0u);
                t.countflag = false;
                return Access::ok;
            case systick::LOAD: value = t.load; return Access::ok;
            case systick::VAL: value = t.value; return Access::ok;
            case systick::CALIB: value = systick::kCalib; return Access::ok;
            default: return Access::unknown_register;
        }
    }

    Access systick_write(std::uint32_t offset, std::uint32_t value) {
        SysTick& t = systick;
        t.sync(now());
        switch (offset) {
            case systick::CTRL:
                t.ctrl = value & (systick::CTRL_ENABLE | systick::CTRL_TICKINT | systick::CTRL_CLKSOURCE);
                t.anchor = now();
                return Access::ok;
            case systick::LOAD: t.load = value & systick::kCounterMask; return Access::ok;
            case systick::VAL:
                t.value = 0;
                t.countflag = false;
                return Access::ok;
            case systick::CALIB: return Access::ok;
            default: return Access::unknown_register;
        }
    }

    // ---- system control ----

    bool pll_locked() const { return (pll0con_active & sc::PLLE) != 0 && now() >= pll_lock_at; }
    bool pll_connected() const {
        return (pll0con_active & (sc::PLLE | sc::PLLC)) == (sc::PLLE | sc::PLLC);
    }

    std::uint32_t pll0stat() const {
        std::uint32_t stat = pll0cfg_active;
        if ((pll0con_active & sc::PLLE) != 0) stat |= sc::STAT_PLLE;
        if (pll_connected()) stat |= sc::STAT_PLLC;
        if (pll_locked()) stat |= sc::STAT_PLOCK;
        return stat;
    }

    std::uint32_t scs_value() const {
        std::uint32_t v = scs;
        if ((scs & sc::SCS_OSCEN) != 0 && now() >= oscillator_ready_at) v |= sc::SCS_OSCSTAT;
        return v;
    }

    void feed() {
        const bool was_enabled = (pll0con_active & sc::PLLE) != 0;
        const bool cfg_changed = pll0cfg != pll0cfg_active;
        pll0con_active = pll0con;
        pll0cfg_active = pll0cfg;
        const bool enabled = (pll0con_active & sc::PLLE) != 0;
        if (enabled && (!was_enabled || cfg_changed)) pll_lock_at = now() + sc::kPllLockCycles;
    }

    Access syscon_read(std::uint32_t offset, std::uint32_t& value) {
        feed_armed = false;
        switch (offset) {
            case sc::FLASHCFG: value = flashcfg; return Access::ok;
            case sc::PLL0CON: value = pll0con; return Access::ok;
            case sc::PLL0CFG: value = pll0cfg; return Access::ok;
            case sc::PLL0STAT: value = pll0stat(); return Access::ok;
            case sc::PLL0FEED: value = 0; return Access::ok;
            case sc::PCONP: value = pconp; return Access::ok;
            case sc::CCLKCFG: value = cclkcfg; return Access::ok;
            case sc::CLKSRCSEL: value = clksrcsel; return Access::ok;
            case sc::SCS: value = scs_value(); return Access::ok;
            case sc::PCLKSEL0: value = pclksel0; return Access::ok;
            case sc::PCLKSEL1: value = pclksel1; return Access::ok;
            default: return Access::unknown_register;
        }
    }

    Access syscon_write(std::uint32_t offset, std::uint32_t value) {
        const bool armed = feed_armed;
        feed_armed = false;
        switch (offset) {
            case sc::FLASHCFG: flashcfg = value; return Access::ok;
            case sc::PLL0CON: pll0con = value & (sc::PLLE | sc::PLLC); return Access::ok;
            case sc::PLL0CFG: pll0cfg = value & sc::CFG_MASK; return Access::ok;
            case sc::PLL0STAT: return Access::ok;
            case sc::PLL0FEED:
                if ((value & 0xFFu) == 0xAAu) {
                    feed_armed = true;
                } else if ((value & 0xFFu) == 0x55u && armed) {
                    feed();
                }
                return Access::ok;
            case sc::PCONP: pconp = value; return Access::ok;
            case sc::CCLKCFG: cclkcfg = value & 0xFFu; return Access::ok;
            case sc::CLKSRCSEL: clksrcsel = value & 3u; return Access::ok;
            case sc::SCS: {
                const bool was_on = (scs & sc::SCS_OSCEN) != 0;
                scs = value & sc::SCS_WRITABLE;
                if ((scs & sc::SCS_OSCEN) != 0 && !was_on) oscillator_ready_at = now() + sc::kOscillatorStartCycles;
                return Access::ok;
            }
            case sc::PCLKSEL0: pclksel0 = value; return Access::ok;
            case sc::PCLKSEL1: pclksel1 = value; return Access::ok;
            default: return Access::unknown_register;
        }
    }

    // PINMODE2n covers pins 0-15 of port n, PINMODE2n+1 pins 16-31.
    std::uint32_t pull_ups(int port) const {
        std::uint32_t mask = 0;
        for (unsigned pin = 0; pin < 32; ++pin) {
            const std::uint32_t word = pincon[(pincon::PINMODE0 >> 2) + 2u * static_cast<unsigned>(port) + pin / 16];
            if (((word >> (2 * (pin % 16))) & 3u) == pincon::kPullUp) mask |= 1u << pin;
        }
        return mask;
    }

    Access pincon_access(std::uint32_t offset, bool write, std::uint32_t& value, bool& pins_changed) {
        const bool known = offset <= pincon::PINSEL10 || (offset >= pincon::PINMODE0 && offset <= pincon::PINMODE9) ||
                           (offset >= pincon::PINMODE_OD0 && offset <= pincon::PINMODE_OD4) || offset == pincon::I2CPADCFG;
        if (!known) return Access::unknown_register;
        std::uint32_t& word = pincon[offset >> 2];
        if (!write) {
            value = word;
            return Access::ok;
        }
        word = value;
        for (int port = 0; port < kGpioPorts; ++port) {
            PortState& pins = (*gpio)[static_cast<std::size_t>(port)].pins;
            const std::uint32_t up = pull_ups(port);
            pins_changed = pins_changed || up != pins.pull_up;
            pins.pull_up = up;
        }
        return Access::ok;
    }

    std::uint32_t cpu_clock_hz() const {
        std::uint32_t input = kInternalRcHz;
        if (clksrcsel == 1) input = kMainOscillatorHz;
        if (clksrcsel == 2) input = kRtcOscillatorHz;
        std::uint64_t hz = input;
        if (pll_connected() && pll_locked()) {
            const std::uint64_t m = (pll0cfg_active & 0x7FFFu) + 1u;
            const std::uint64_t n = ((pll0cfg_active >> 16) & 0xFFu) + 1u;
            hz = 2u * m * input / n;
        }
        hz /= std::uint64_t{cclkcfg} + 1u;
        if (hz == 0) hz = 1;
        return hz > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(hz);
    }
};

Lpc17xx::Lpc17xx(Clock& clock) : state_(std::make_unique<State>(clock, gpio_)) {}
Lpc17xx::~Lpc17xx() = default;

void Lpc17xx::reset_to_power_on() {
    gpio_ = {};
    *state_ = State(*state_->clock, gpio_);
}

Access Lpc17xx::read(std::uint32_t address, unsigned size, std::uint32_t& value) {
    value = 0;
    if ((size != 1 && size != 2 && size != 4) || (address & (size - 1u)) != 0) return Access::unknown_register;
    State& s = *state_;
    if (size == 4 && address - kGpioBase < kGpioPortStride * kGpioPorts) return read_word(address, value);
    if (address >= kGpioBase && address - kGpioBase < kGpioSize) {
        bool unused = false;
        return s.gpio_access(address, size, false, value, unused);
    }
    if (size != 4) return Access::unknown_register;
    if (address >= kSysTickBase && address - kSysTickBase < kSysTickSize) return s.systick_read(address - kSysTickBase, value);
    if (address >= kSysconBase && address - kSysconBase < kSysconSize) return s.syscon_read(address - kSysconBase, value);
    if (address >= kPinconBase && address - kPinconBase < kPinconSize) {
        bool unused = false;
        return s.pincon_access(address - kPinconBase, false, value, unused);
    }
    return Access::unknown_register;
}

Access Lpc17xx::write(std::uint32_t address, unsigned size, std::uint32_t value) {
    if ((size != 1 && size != 2 && size != 4) || (address & (size - 1u)) != 0) return Access::unknown_register;
    const WriteResult result = size == 4 ? write_word_unreported(address, value) : write_other(address, size, value);
    switch (result) {
        case WriteResult::pins_changed: report_pins_changed(); return Access::ok;
        case WriteResult::ok: return Access::ok;
        case WriteResult::unknown_register: break;
    }
    return Access::unknown_register;
}

WriteResult Lpc17xx::write_other(std::uint32_t address, unsigned size, std::uint32_t value) {
    const auto as_result = [](Access access, bool pins_changed) {
        if (access != Access::ok) return WriteResult::unknown_register;
        return pins_changed ? WriteResult::pins_changed : WriteResult::ok;
    };
    if ((size != 1 && size != 2 && size != 4) || (address & (size - 1u)) != 0) return WriteResult::unknown_register;
    State& s = *state_;
    if (address >= kGpioBase && address - kGpioBase < kGpioSize) {
        bool pins_changed = false;
        const Access result = s.gpio_access(address, size, true, value, pins_changed);
        return as_result(result, pins_changed);
    }
    if (size != 4) return WriteResult::unknown_register;
    if (address >= kSysTickBase && address - kSysTickBase < kSysTickSize) {
        return as_result(s.systick_write(address - kSysTickBase, value), false);
    }
    if (address >= kSysconBase && address - kSysconBase < kSysconSize) {
        return as_result(s.syscon_write(address - kSysconBase, value), false);
    }
    if (address >= kPinconBase && address - kPinconBase < kPinconSize) {
        bool pins_changed = false;
        const Access result = s.pincon_access(address - kPinconBase, true, value, pins_changed);
        return as_result(result, pins_changed);
    }
    return WriteResult::unknown_register;
}

const PortState& Lpc17xx::port(int index) const { return gpio_.at(static_cast<std::size_t>(index)).pins; }

void Lpc17xx::set_external(int port, std::uint32_t mask, std::uint32_t level) {
    gpio_.at(static_cast<std::size_t>(port)).pins.drive_externally(mask, level);
}

std::uint32_t Lpc17xx::core_clock_hz() const { return state_->cpu_clock_hz(); }

int Lpc17xx::region_count() const { return static_cast<int>(kRegions.size()); }
Mcu::Region Lpc17xx::region(int index) const { return kRegions.at(static_cast<std::size_t>(index)); }

void Lpc17xx::set_fast_forward_polling(bool on) { state_->fast_forward = on; }

std::uint64_t Lpc17xx::polls_made_at_once(std::uint32_t address, std::uint32_t mask, std::uint64_t count,
                                          std::uint32_t cycles_per_read) {
    State& s = *state_;
    SysTick& t = s.systick;
    if (address != kSysTickBase + systick::CTRL || mask != systick::CTRL_COUNTFLAG || !s.fast_forward) return 0;
    if (!t.enabled() || t.load == 0) return 0;
    const std::uint64_t period = std::uint64_t{t.load} + 1u;
    if (cycles_per_read >= period) return 0;
    t.sync(s.now());
    if (t.value != 0 || t.countflag) return 0;
    // From here each wait's read finds the flag clear, moves the clock to the next wrap (one
    // period on from now) and clears the flag, leaving the counter at 0 again.
    s.clock->advance(count * period);
    t.anchor = s.now();
    return count;
}

unsigned Lpc17xx::flash_access_cycles() const { return ((state_->flashcfg >> 12) & 0xFu) + 1u; }

}  // namespace sim::mcu
