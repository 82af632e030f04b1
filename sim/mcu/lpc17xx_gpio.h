// The LPC17xx's fast GPIO ports 0-4: their word registers and the pins they drive.
//
// Kept in a header of its own so that the board wiring's access path (sim/board/machine.h)
// decodes the bus code's word accesses inline; byte and half-word accesses and the rest of
// the chip's model are lpc17xx.cpp.
#pragma once

#include <cstdint>

#include "sim/mcu/port_state.h"

namespace sim::mcu::lpc17xx {

inline constexpr std::uint32_t kGpioBase = 0x2009C000u;
inline constexpr std::uint32_t kGpioSize = 0x4000u;
inline constexpr std::uint32_t kGpioPortStride = 0x20u;
inline constexpr int kGpioPorts = 5;

namespace gpio {
inline constexpr std::uint32_t FIODIR = 0x00, FIOMASK = 0x10, FIOPIN = 0x14, FIOSET = 0x18, FIOCLR = 0x1C;
}

struct GpioPort {
    std::uint32_t mask = 0;
    PortState pins{.output_enable = 0, .latch = 0, .pull_up = 0xFFFFFFFFu, .external_mask = 0, .external_level = 0};

    // A word read of the register at `reg` (an offset within the port's block); false for a
    // register the port does not have.
    [[gnu::always_inline]] bool read_word(std::uint32_t reg, std::uint32_t& value) const {
        switch (reg) {
            case gpio::FIODIR: value = pins.output_enable; return true;
            case gpio::FIOMASK: value = mask; return true;
            case gpio::FIOPIN: value = pins.levels() & ~mask; return true;
            case gpio::FIOSET: value = pins.latch & ~mask; return true;
            case gpio::FIOCLR: value = 0; return true;
            default: return false;
        }
    }

    // A word write to the register at `reg`.
    [[gnu::always_inline]] WriteResult write_word(std::uint32_t reg, std::uint32_t value) {
        const std::uint32_t writable = ~mask;
        std::uint32_t latch = pins.latch;
        switch (reg) {
            case gpio::FIOSET: latch |= value & writable; break;
            case gpio::FIOCLR: latch &= ~(value & writable); break;
            case gpio::FIOPIN: latch = (latch & ~writable) | (value & writable); break;
            case gpio::FIODIR: {
                const bool changed = pins.output_enable != value;
                pins.output_enable = value;
                return changed ? WriteResult::pins_changed : WriteResult::ok;
            }
            case gpio::FIOMASK: mask = value; return WriteResult::ok;
            default: return WriteResult::unknown_register;
        }
        const bool changed = latch != pins.latch;
        pins.latch = latch;
        return changed ? WriteResult::pins_changed : WriteResult::ok;
    }
};

}  // namespace sim::mcu::lpc17xx
