// The AT91SAM7X's two PIO controllers (PIOA, PIOB): their registers and the pins they drive.
//
// Kept in a header of its own so that the board wiring's write path (sim/board/machine.h)
// decodes the bus code's PIO writes inline; the rest of the chip's model is sam7x.cpp.
#pragma once

#include <cstdint>

#include "sim/mcu/port_state.h"

namespace sim::mcu::sam7x {

inline constexpr std::uint32_t kPioaBase = 0xFFFFF400u;
inline constexpr std::uint32_t kPiobBase = 0xFFFFF600u;
inline constexpr std::uint32_t kPioSize = 0x200u;
static_assert(kPiobBase == kPioaBase + kPioSize, "PIOA and PIOB side by side");

// PIO register offsets.
namespace pio {
inline constexpr std::uint32_t PER = 0x00, PDR = 0x04, PSR = 0x08;
inline constexpr std::uint32_t OER = 0x10, ODR = 0x14, OSR = 0x18;
inline constexpr std::uint32_t IFER = 0x20, IFDR = 0x24, IFSR = 0x28;
inline constexpr std::uint32_t SODR = 0x30, CODR = 0x34, ODSR = 0x38, PDSR = 0x3C;
inline constexpr std::uint32_t IER = 0x40, IDR = 0x44, IMR = 0x48, ISR = 0x4C;
inline constexpr std::uint32_t MDER = 0x50, MDDR = 0x54, MDSR = 0x58;
inline constexpr std::uint32_t PUDR = 0x60, PUER = 0x64, PUSR = 0x68;
inline constexpr std::uint32_t ASR = 0x70, BSR = 0x74, ABSR = 0x78;
inline constexpr std::uint32_t OWER = 0xA0, OWDR = 0xA4, OWSR = 0xA8;
}  // namespace pio

struct Pio {
    std::uint32_t psr = 0xFFFFFFFFu;  // every pin under PIO control
    std::uint32_t osr = 0;
    std::uint32_t ifsr = 0;
    std::uint32_t odsr = 0;
    std::uint32_t imr = 0;
    std::uint32_t mdsr = 0;
    std::uint32_t pusr = 0;  // 0 = pull-up enabled
    std::uint32_t absr = 0;
    std::uint32_t owsr = 0;
    std::uint32_t sampled = 0;  // PDSR: the levels at the last tick of the PIO clock
    // Always output_enable = psr & osr, latch = odsr, pull_up = ~pusr.
    PortState pins{.output_enable = 0, .latch = 0, .pull_up = 0xFFFFFFFFu, .external_mask = 0, .external_level = 0};

    // A write of `value` to the register at `offset`. The latch and direction registers the
    // bus code writes on every strobe (SODR, CODR, ODSR, OER, ODR) are decoded inline wherever
    // this is called and update only what they move; the others bring every pin field up to
    // date.
    [[gnu::always_inline]] WriteResult write(std::uint32_t offset, std::uint32_t value) {
        switch (offset) {
            case pio::SODR: return set_latch(odsr | value);
            case pio::CODR: return set_latch(odsr & ~value);
            // Only the latches whose output write is enabled (OWSR) take the written value.
            case pio::ODSR: return set_latch((odsr & ~owsr) | (value & owsr));
            case pio::OER: osr |= value; return set_direction();
            case pio::ODR: osr &= ~value; return set_direction();
            default: return write_other(offset, value);
        }
    }

private:
    // The registers write() does not decode inline.
    WriteResult write_other(std::uint32_t offset, std::uint32_t value) {
        switch (offset) {
            case pio::PER: psr |= value; break;
            case pio::PDR: psr &= ~value; break;
            case pio::IFER: ifsr |= value; break;
            case pio::IFDR: ifsr &= ~value; break;
            case pio::IER: imr |= value; break;
            case pio::IDR: imr &= ~value; break;
            case pio::MDER: mdsr |= value; break;
            case pio::MDDR: mdsr &= ~value; break;
            case pio::PUDR: pusr |= value; break;
            case pio::PUER: pusr &= ~value; break;
            case pio::ASR: absr &= ~value; break;
            case pio::BSR: absr |= value; break;
            case pio::OWER: owsr |= value; break;
            case pio::OWDR: owsr &= ~value; break;
            case pio::PSR: case pio::OSR: case pio::IFSR: case pio::PDSR:
            case pio::IMR: case pio::ISR: case pio::MDSR: case pio::PUSR:
            case pio::ABSR: case pio::OWSR:
                break;  // read-only
            default: return WriteResult::unknown_register;
        }
        return refresh_pins();
    }

    WriteResult set_latch(std::uint32_t latch) {
        const bool changed = latch != odsr;
        odsr = latch;
        pins.latch = latch;
        return changed ? WriteResult::pins_changed : WriteResult::ok;
    }
    WriteResult set_direction() {
        const std::uint32_t output_enable = psr & osr;
        const bool changed = output_enable != pins.output_enable;
        pins.output_enable = output_enable;
        return changed ? WriteResult::pins_changed : WriteResult::ok;
    }
    WriteResult refresh_pins() {
        const std::uint32_t output_enable = psr & osr, pull_up = ~pusr;
        const bool changed = pins.output_enable != output_enable || pins.latch != odsr || pins.pull_up != pull_up;
        pins.output_enable = output_enable;
        pins.latch = odsr;
        pins.pull_up = pull_up;
        return changed ? WriteResult::pins_changed : WriteResult::ok;
    }
};

}  // namespace sim::mcu::sam7x
