// AT91SAM7X peripheral model: PIOA/PIOB, PMC, WDT, RSTC, MC and an empty AIC.
//
// Model's choices (the chip's manual leaves them open or they do not matter to us):
// - Start-up times are counted in cycles of the virtual clock, not in slow-clock cycles:
//   MOSCS rises OSCOUNT x 8 cycles after CKGR_MOR enables the oscillator, LOCK rises
//   PLLCOUNT cycles after CKGR_PLLR is written, MCKRDY rises 16 cycles after PMC_MCKR is
//   written. Polling loops therefore end after a few register reads.
// - The master clock follows PMC_MCKR at once (MCKRDY only reports the switch). A source
//   that is not running yet still counts at its nominal rate, and a PLL programmed off
//   (MUL or DIV 0) leaves the master clock on the slow clock: the virtual clock never stops.
// - Write-only registers read as 0; writes to read-only registers are accepted and ignored.
// - Pins handed to a peripheral (PDR) are not driven by the model: they float to their
//   pull-up.
// - PIO_PDSR shows the pins only while the PIO controller's clock runs (PMC_PCER, PIOA = 2,
//   PIOB = 3): the chip samples its inputs with that clock (AT91SAM7X manual, PIO: "the PIO
//   Controller clock must be enabled" to read the pin levels). With the clock off it holds
//   what was sampled last, 0 from reset; a firmware that forgets the PMC write reads 0s.
// - RSTC_CR requests are accepted and ignored (no reset is performed); MC_RCR (remap) and
//   MC_FCR (flash commands) likewise.
#include <array>

#include "sim/mcu/mcu.h"

namespace sim::mcu {

namespace {

using sam7x::kPioaBase;
using sam7x::kPiobBase;
using sam7x::kPioSize;
using sam7x::Pio;
namespace pio = sam7x::pio;

constexpr std::uint32_t kSlowClockHz = 32768u;
constexpr std::uint32_t kMainOscillatorHz = 18432000u;

constexpr std::uint32_t kAicBase = 0xFFFFF000u;
constexpr std::uint32_t kPmcBase = 0xFFFFFC00u;
constexpr std::uint32_t kRstcBase = 0xFFFFFD00u;
constexpr std::uint32_t kWdtBase = 0xFFFFFD40u;
constexpr std::uint32_t kMcBase = 0xFFFFFF00u;

constexpr std::array<Mcu::Region, 7> kRegions{{
    {kAicBase, 0x200u, "AIC"},
    {kPioaBase, kPioSize, "PIOA"},
    {kPiobBase, kPioSize, "PIOB"},
    {kPmcBase, 0x100u, "PMC"},
    {kRstcBase, 0x10u, "RSTC"},
    {kWdtBase, 0x10u, "WDT"},
    {kMcBase, 0x100u, "MC"},
}};

// PMC register offsets and fields.
namespace pmc {
constexpr std::uint32_t SCER = 0x00, SCDR = 0x04, SCSR = 0x08;
constexpr std::uint32_t PCER = 0x10, PCDR = 0x14, PCSR = 0x18;
constexpr std::uint32_t MOR = 0x20, MCFR = 0x24, PLLR = 0x2C, MCKR = 0x30;
constexpr std::uint32_t IER = 0x60, IDR = 0x64, SR = 0x68, IMR = 0x6C;

constexpr std::uint32_t MOR_MOSCEN = 1u << 0;
constexpr std::uint32_t SR_MOSCS = 1u << 0;
constexpr std::uint32_t SR_LOCK = 1u << 2;
constexpr std::uint32_t SR_MCKRDY = 1u << 3;
constexpr std::uint32_t MCFR_MAINRDY = 1u << 16;
// Main clock cycles in 16 slow-clock periods: what MCFR's MAINF field counts.
constexpr std::uint32_t kMainf = static_cast<std::uint32_t>(std::uint64_t{kMainOscillatorHz} * 16u / kSlowClockHz);
static_assert(kMainf == 9000u);

constexpr std::uint64_t kOscillatorCyclesPerCount = 8;
constexpr std::uint64_t kMasterClockSwitchCycles = 16;
}  // namespace pmc

namespace wdt {
constexpr std::uint32_t CR = 0x00, MR = 0x04, SR = 0x08;
constexpr std::uint32_t MR_RESET = 0x3FFF2FFFu;
constexpr std::uint32_t MR_WDDIS = 1u << 15;
}  // namespace wdt

namespace rstc {
constexpr std::uint32_t CR = 0x00, SR = 0x04, MR = 0x08;
constexpr std::uint32_t KEY_MASK = 0xFFu << 24;
constexpr std::uint32_t KEY = 0xA5u << 24;
}  // namespace rstc

namespace mc {
constexpr std::uint32_t RCR = 0x00, ASR = 0x04, AASR = 0x08;
constexpr std::uint32_t FMR = 0x60, FCR = 0x64, FSR = 0x68;
constexpr std::uint32_t FSR_FRDY = 1u << 0;
}  // namespace mc

// Range test that cannot overflow at the top of the address space (MC ends at 2^32).
constexpr bool in_block(std::uint32_t address, std::uint32_t base, std::uint32_t size) {
    return address >= base && address - base < size;
}

// A status bit that becomes set at a given virtual-clock cycle.
struct PendingFlag {
    bool requested = false;
    std::uint64_t ready_at = 0;

    void request(std::uint64_t now, std::uint64_t delay) {
        requested = true;
        ready_at = now + delay;
    }
    void drop() { requested = false; }
    bool set(std::uint64_t now) const { return requested && now >= ready_at; }
};

}  // namespace

// Everything but the PIO controllers, which the Sam7x object holds (sam7x_pio.h). Pointers
// rather than references, so that a reset is an assignment of a fresh state.
struct Sam7x::State {
    State(Clock& c, std::array<Pio, 2>& p) : clock(&c), pio(&p) {
        mckrdy.request(0, 0);  // the slow clock runs from reset
    }

    Clock* clock;
    std::array<Pio, 2>* pio;

    std::uint32_t scsr = 0, pcsr = 0, pmc_imr = 0;
    std::uint32_t mor = 0, pllr = 0, mckr = 0;
    PendingFlag moscs, lock, mckrdy;

    std::uint32_t wdt_mr = wdt::MR_RESET;
    bool wdt_mr_written = false;
    std::uint32_t rstc_mr = 0;
    std::uint32_t mc_fmr = 0;

    std::uint64_t now() const { return clock->cycles(); }

    static constexpr unsigned kPioIds[2] = {2, 3};  // PMC peripheral identifiers of PIOA, PIOB
    bool pio_clocked(const Pio& p) const { return ((pcsr >> kPioIds[&p == &(*pio)[0] ? 0 : 1]) & 1u) != 0; }

    Access pio_read(Pio& p, std::uint32_t offset, std::uint32_t& value) const {
        if (offset == pio::PDSR && pio_clocked(p)) p.sampled = p.pins.levels();
        switch (offset) {
            case pio::PSR: value = p.psr; return Access::ok;
            case pio::OSR: value = p.osr; return Access::ok;
            case pio::IFSR: value = p.ifsr; return Access::ok;
            case pio::ODSR: value = p.odsr; return Access::ok;
            case pio::PDSR: value = p.sampled; return Access::ok;
            case pio::IMR: value = p.imr; return Access::ok;
            case pio::ISR: value = 0; return Access::ok;
            case pio::MDSR: value = p.mdsr; return Access::ok;
            case pio::PUSR: value = p.pusr; return Access::ok;
            case pio::ABSR: value = p.absr; return Access::ok;
            case pio::OWSR: value = p.owsr; return Access::ok;
            case pio::PER: case pio::PDR: case pio::OER: case pio::ODR:
            case pio::IFER: case pio::IFDR: case pio::SODR: case pio::CODR:
            case pio::IER: case pio::IDR: case pio::MDER: case pio::MDDR:
            case pio::PUDR: case pio::PUER: case pio::ASR: case pio::BSR:
            case pio::OWER: case pio::OWDR:
                value = 0;  // write-only
                return Access::ok;
            default: return Access::unknown_register;
        }
    }

    std::uint32_t pmc_status() const {
        std::uint32_t sr = 0;
        if (moscs.set(now())) sr |= pmc::SR_MOSCS;
        if (lock.set(now())) sr |= pmc::SR_LOCK;
        if (mckrdy.set(now())) sr |= pmc::SR_MCKRDY;
        return sr;
    }

    Access pmc_read(std::uint32_t offset, std::uint32_t& value) const {
        switch (offset) {
            case pmc::SCSR: value = scsr; return Access::ok;
            case pmc::PCSR: value = pcsr; return Access::ok;
            case pmc::MOR: value = mor; return Access::ok;
            case pmc::MCFR: value = moscs.set(now()) ? (pmc::MCFR_MAINRDY | pmc::kMainf) : 0u; return Access::ok;
            case pmc::PLLR: value = pllr; return Access::ok;
            case pmc::MCKR: value = mckr; return Access::ok;
            case pmc::SR: value = pmc_status(); return Access::ok;
            case pmc::IMR: value = pmc_imr; return Access::ok;
            case pmc::SCER: case pmc::SCDR: case pmc::PCER: case pmc::PCDR:
            case pmc::IER: case pmc::IDR:
                value = 0;
                return Access::ok;
            default: return Access::unknown_register;
        }
    }

    Access pmc_write(std::uint32_t offset, std::uint32_t value) {
        switch (offset) {
            case pmc::SCER: scsr |= value; return Access::ok;
            case pmc::SCDR: scsr &= ~value; return Access::ok;
            case pmc::PCER: pcsr |= value; return Access::ok;
            case pmc::PCDR:
                for (Pio& p : *pio)  // the last sample before the clock stops stays in PDSR
                    if (pio_clocked(p)) p.sampled = p.pins.levels();
                pcsr &= ~value;
                return Access::ok;
            case pmc::MOR: {
                const bool was_on = (mor & pmc::MOR_MOSCEN) != 0;
                mor = value;
                if ((value & pmc::MOR_MOSCEN) == 0) {
                    moscs.drop();
                } else if (!was_on) {
                    const std::uint32_t oscount = (value >> 8) & 0xFFu;
                    moscs.request(now(), oscount * pmc::kOscillatorCyclesPerCount);
                }
                return Access::ok;
            }
            case pmc::PLLR: {
                pllr = value;
                const std::uint32_t pllcount = (value >> 8) & 0x3Fu;
                lock.request(now(), pllcount);
                return Access::ok;
            }
            case pmc::MCKR:
                mckr = value & 0x1Fu;
                mckrdy.request(now(), pmc::kMasterClockSwitchCycles);
                return Access::ok;
            case pmc::IER: pmc_imr |= value; return Access::ok;
            case pmc::IDR: pmc_imr &= ~value; return Access::ok;
            case pmc::SCSR: case pmc::PCSR: case pmc::MCFR: case pmc::SR: case pmc::IMR:
                return Access::ok;
            default: return Access::unknown_register;
        }
    }

    std::uint32_t pll_hz() const {
        const std::uint32_t div = pllr & 0xFFu;
        const std::uint32_t mul = (pllr >> 16) & 0x7FFu;
        if (div == 0 || mul == 0) return 0;  // PLL off
        return static_cast<std::uint32_t>(std::uint64_t{kMainOscillatorHz} * (mul + 1u) / div);
    }

    std::uint32_t master_clock_hz() const {
        std::uint32_t source = kSlowClockHz;
        switch (mckr & 3u) {
            case 1: source = kMainOscillatorHz; break;
            case 3: source = pll_hz() != 0 ? pll_hz() : kSlowClockHz; break;
            default: break;  // 0 slow clock, 2 reserved
        }
        const std::uint32_t pres = (mckr >> 2) & 7u;  // 7 is reserved: taken as / 128
        const std::uint32_t hz = source >> pres;
        return hz != 0 ? hz : 1u;
    }
};

Sam7x::Sam7x(Clock& clock) : state_(std::make_unique<State>(clock, pio_)) {}
Sam7x::~Sam7x() = default;

void Sam7x::reset_to_power_on() {
    pio_ = {};
    *state_ = State(*state_->clock, pio_);
}

Access Sam7x::read(std::uint32_t address, unsigned size, std::uint32_t& value) {
    value = 0;
    if (size != 4 || (address & 3u) != 0) return Access::unknown_register;
    State& s = *state_;
    if (in_block(address, kPioaBase, kPioSize)) return s.pio_read(pio_[0], address - kPioaBase, value);
    if (in_block(address, kPiobBase, kPioSize)) return s.pio_read(pio_[1], address - kPiobBase, value);
    if (in_block(address, kAicBase, 0x200u)) return Access::ok;
    if (in_block(address, kPmcBase, 0x100u)) return s.pmc_read(address - kPmcBase, value);
    if (in_block(address, kWdtBase, 0x10u)) {
        switch (address - kWdtBase) {
            case wdt::MR: value = s.wdt_mr; return Access::ok;
            case wdt::CR: case wdt::SR: return Access::ok;
            default: return Access::unknown_register;
        }
    }
    if (in_block(address, kRstcBase, 0x10u)) {
        switch (address - kRstcBase) {
            case rstc::MR: value = s.rstc_mr; return Access::ok;
            case rstc::CR: case rstc::SR: return Access::ok;
            default: return Access::unknown_register;
        }
    }
    if (in_block(address, kMcBase, 0x100u)) {
        switch (address - kMcBase) {
            case mc::FMR: value = s.mc_fmr; return Access::ok;
            case mc::FSR: value = mc::FSR_FRDY; return Access::ok;
            case mc::RCR: case mc::ASR: case mc::AASR: case mc::FCR: return Access::ok;
            default: return Access::unknown_register;
        }
    }
    return Access::unknown_register;
}

Access Sam7x::write(std::uint32_t address, unsigned size, std::uint32_t value) {
    if (size != 4 || (address & 3u) != 0) return Access::unknown_register;
    switch (write_word_unreported(address, value)) {
        case WriteResult::pins_changed: report_pins_changed(); return Access::ok;
        case WriteResult::ok: return Access::ok;
        case WriteResult::unknown_register: break;
    }
    return Access::unknown_register;
}

WriteResult Sam7x::write_other(std::uint32_t address, std::uint32_t value) {
    if ((address & 3u) != 0) return WriteResult::unknown_register;
    State& s = *state_;
    if (in_block(address, kAicBase, 0x200u)) return WriteResult::ok;
    Access result = Access::unknown_register;
    if (in_block(address, kPmcBase, 0x100u)) {
        result = s.pmc_write(address - kPmcBase, value);
    } else if (in_block(address, kWdtBase, 0x10u)) {
        switch (address - kWdtBase) {
            case wdt::MR:
                if (!s.wdt_mr_written) s.wdt_mr = value;
                s.wdt_mr_written = true;
                result = Access::ok;
                break;
            case wdt::CR: case wdt::SR: result = Access::ok; break;
            default: break;
        }
    } else if (in_block(address, kRstcBase, 0x10u)) {
        switch (address - kRstcBase) {
            case rstc::MR:
                if ((value & rstc::KEY_MASK) == rstc::KEY) s.rstc_mr = value & ~rstc::KEY_MASK;
                result = Access::ok;
                break;
            case rstc::CR: case rstc::SR: result = Access::ok; break;
            default: break;
        }
    } else if (in_block(address, kMcBase, 0x100u)) {
        switch (address - kMcBase) {
            case mc::FMR: s.mc_fmr = value; result = Access::ok; break;
            case mc::RCR: case mc::ASR: case mc::AASR: case mc::FCR: case mc::FSR: result = Access::ok; break;
            default: break;
        }
    }
    return result == Access::ok ? WriteResult::ok : WriteResult::unknown_register;
}

const PortState& Sam7x::port(int index) const { return pio_.at(static_cast<std::size_t>(index)).pins; }

void Sam7x::set_external(int port, std::uint32_t mask, std::uint32_t level) {
    pio_.at(static_cast<std::size_t>(port)).pins.drive_externally(mask, level);
}

std::uint32_t Sam7x::core_clock_hz() const { return state_->master_clock_hz(); }

int Sam7x::region_count() const { return static_cast<int>(kRegions.size()); }
Mcu::Region Sam7x::region(int index) const { return kRegions.at(static_cast<std::size_t>(index)); }

bool Sam7x::watchdog_disabled() const { return (state_->wdt_mr & wdt::MR_WDDIS) != 0; }
std::uint32_t Sam7x::flash_wait_states() const { return (state_->mc_fmr >> 8) & 3u; }

}  // namespace sim::mcu
