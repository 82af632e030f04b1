// What the MCU models share with the parts of them kept in headers of their own: one port's
// pins as the outside world sees them, and the outcome of a register access.
#pragma once

#include <cstdint>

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

// A register write as the board wiring's own path sees it: whether a pin level or direction
// moved is its to act on (Mcu::write reports it to the listeners instead).
enum class WriteResult : std::uint8_t { unknown_register, ok, pins_changed };

}  // namespace sim::mcu
