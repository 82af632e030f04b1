// The controller's registers as the firmware reaches them: the index register, the 256
// registers it selects, their reset values and the two families' address maps.
//
// Model's choices: registers reset to 0 but for the entry mode (both addresses increment,
// horizontal first: ILI932x R03h = 0x0030, SSD128x R11h = 0x6830) and the window (the whole
// GRAM). R00h reads the device code. The SSD128x family has no R50h-R53h: writes to them
// are accepted and stored nowhere, reads return 0. With no controller every read is 0.
#pragma once

#include <array>
#include <cstdint>

#include "sim/panel/address_counter.h"

namespace sim::panel {

enum class AddressMap { ili, ssd };

class RegisterFile {
public:
    static constexpr std::uint8_t kGramData = 0x22;

    RegisterFile(AddressMap map, std::uint16_t device_code, bool present);

    void reset();
    AddressMap map() const { return map_; }

    std::uint8_t index() const { return index_; }
    void set_index(std::uint8_t index) { index_ = index; }

    // What a read strobe of `reg` returns (R22h aside: GRAM).
    std::uint16_t read(std::uint8_t reg) const;
    // Stores a register write; tells whether it set a GRAM address register.
    enum class Written { other, gram_x, gram_y };
    Written write(std::uint8_t reg, std::uint16_t value);

    // Read on every pixel: kept decoded, brought up to date by reset() and write().
    const Window& window() const { return window_; }
    std::uint16_t entry_mode() const { return regs_[entry_mode_register_]; }
    bool display_on() const;  // the display control register's display bits all set

private:
    Window decode_window() const;

    AddressMap map_;
    std::uint8_t entry_mode_register_;
    Window window_{};
    std::uint16_t device_code_;
    bool present_;
    std::array<std::uint16_t, 256> regs_{};
    std::uint8_t index_ = 0;
};

}  // namespace sim::panel
