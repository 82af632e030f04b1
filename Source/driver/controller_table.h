/// @file
/// The controllers the driver knows, one row per identification code: which family it is,
/// the sequence that programs it, and the registers its entry mode, GRAM address and window
/// live in. Every decision that depends on the fitted controller reads this table; a new
/// controller is a new row (and, if it needs one, a new sequence in init_sequences.h).
///
/// The table is constexpr data with no code behind it, so the host tools read the same rows
/// (names, codes, whether the driver programs them) as the firmware.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "driver/init_sequences.h"
#include "driver/registers.h"

namespace controller {

/// The register map a controller is driven through.
enum class Family : uint8_t {
    ili932x,  ///< Ilitek register map: entry mode R03h, address R20h/R21h, window R50h-R53h
    ssd128x,  ///< Solomon register map: entry mode R11h, address R4Eh/R4Fh, window R44h-R46h
    dcs,      ///< MIPI DCS commands: column/page address set, memory write/read, access control
    unknown,  ///< no register map known: the driver sends only what every controller gets
};

/// How the controller is spoken to.
enum class Protocol : uint8_t {
    register_indexed,  ///< an index write, then the register's 16-bit data
    command_set,       ///< an 8-bit command (RS low), its parameters a byte each (RS high)
};

/// The cursor "registers" of a command-set row: it has none, its address goes with the
/// window in the column and page address commands.
inline constexpr uint8_t kNoCursorRegister = 0x00;

/// One known controller: the row every decision about the fitted controller reads.
struct Descriptor {
    uint16_t code;          ///< what register 0x00 reads
    const char* name;       ///< the chip, as the tools show it
    Family family;          ///< its register map
    const init::Step* sequence;  ///< with no steps the driver leaves the controller unprogrammed
    size_t sequence_length;  ///< the steps of `sequence`
    uint8_t entry_mode_register;  ///< where the entry mode (address order) is written
    uint16_t entry_mode;    ///< as the sequence programs it: X first (AM = 0)
    uint8_t address_x_register;  ///< the GRAM address counter (LCD_SetCursor)
    uint8_t address_y_register;  ///< the vertical half of the address counter
    bool ssd_window;        ///< the window is also written to R44h-R46h
    /// Command-set controllers only: the protocol, the sequence, the memory access control
    /// the sequence programs, and the identification read that finds them (its command and
    /// the three bytes after the dummy read).
    Protocol protocol = Protocol::register_indexed;
    const init::Command* commands = nullptr;  ///< the command-set sequence
    size_t command_count = 0;                 ///< its commands
    uint8_t access_control = 0;               ///< the memory access control (MADCTL) it programs
    uint8_t id_command = 0;                   ///< the identification read that finds it
    uint8_t id_bytes[3] = {0, 0, 0};          ///< what that read answers after the dummy

    /// Whether the driver programs this controller (it has a sequence of either kind).
    constexpr bool programmed() const { return sequence_length != 0 || command_count != 0; }
    /// Whether it is spoken to in commands (Protocol::command_set).
    constexpr bool command_set() const { return protocol == Protocol::command_set; }
};

/// The element count of an array, for the rows' sequence lengths.
template <typename T, size_t N>
constexpr size_t length(const T (&)[N]) {
    return N;
}

using namespace reg;

/// Every controller the driver knows, one row per identification code.
inline constexpr Descriptor kKnown[] = {
    {0x9325, "ILI9325", Family::ili932x, init::kIli9325, length(init::kIli9325), ili::ENTRY_MODE, 0x1030,
     ili::GRAM_HORIZONTAL_ADDRESS, ili::GRAM_VERTICAL_ADDRESS, false},
    {0x9328, "ILI9328", Family::ili932x, init::kIli9325, length(init::kIli9325), ili::ENTRY_MODE, 0x1030,
     ili::GRAM_HORIZONTAL_ADDRESS, ili::GRAM_VERTICAL_ADDRESS, false},
    {0x9320, "ILI9320", Family::ili932x, init::kIli9320, length(init::kIli9320), ili::ENTRY_MODE, 0x1030,
     ili::GRAM_HORIZONTAL_ADDRESS, ili::GRAM_VERTICAL_ADDRESS, false},
    {0x9300, "ILI9300", Family::ili932x, init::kIli9320, length(init::kIli9320), ili::ENTRY_MODE, 0x1030,
     ili::GRAM_HORIZONTAL_ADDRESS, ili::GRAM_VERTICAL_ADDRESS, false},
    {0x8999, "SSD2119", Family::ssd128x, init::kSsd8999, length(init::kSsd8999), ssd::ENTRY_MODE, 0x6870,
     ssd::GDDRAM_X, ssd::GDDRAM_Y, true},
    {0x8989, "SSD1289", Family::ssd128x, init::kSsd8989, length(init::kSsd8989), ssd::ENTRY_MODE, 0x6070,
     ssd::GDDRAM_X, ssd::GDDRAM_Y, true},
    // Command-set controllers. They answer register 0 (their NOP) with nothing the driver
    // knows; their codes here are our own, found by their identification reads, tried in
    // this order: RDDID (04h), which both chips have (the ILI9341's module IDs read 0), then
    // the ILI9341's own D3h, so that no chip is sent a command it lacks.
    {0x7789, "ST7789V", Family::dcs, nullptr, 0, 0, 0, kNoCursorRegister, kNoCursorRegister, false,
     Protocol::command_set, init::kSt7789v, length(init::kSt7789v), 0x00, dcs::RDDID, {0x85, 0x85, 0x52}},
    {0x9341, "ILI9341", Family::dcs, nullptr, 0, 0, 0, kNoCursorRegister, kNoCursorRegister, false,
     Protocol::command_set, init::kIli9341, length(init::kIli9341), dcs::MADCTL_MX | dcs::MADCTL_BGR, dcs::RDID4,
     {0x00, 0x93, 0x41}},
    // Answers like the SSD family, so its address counter is reached through R4Eh/R4Fh, but
    // no sequence is known for it: it stays unprogrammed.
    {0x9919, "SSD2119-type (0x9919)", Family::unknown, nullptr, 0, 0, 0, ssd::GDDRAM_X, ssd::GDDRAM_Y, false},
};
inline constexpr size_t kKnownCount = sizeof kKnown / sizeof kKnown[0];  ///<the rows of kKnown

/// Any other code: an unprogrammed controller addressed through the Ilitek registers.
inline constexpr Descriptor kUnknown = {0x0000, "unknown", Family::unknown, nullptr, 0, 0, 0,
                                        ili::GRAM_HORIZONTAL_ADDRESS, ili::GRAM_VERTICAL_ADDRESS, false};

/// The row of identification `code`, or kUnknown.
constexpr const Descriptor& describe(uint16_t code) {
    for (const Descriptor& row : kKnown)
        if (row.code == code) return row;
    return kUnknown;
}

/// The table's own rules.
constexpr bool rows_are_consistent() {
    for (size_t i = 0; i < kKnownCount; ++i) {
        const Descriptor& row = kKnown[i];
        for (size_t j = i + 1; j < kKnownCount; ++j)
            if (kKnown[j].code == row.code) return false;  // one row a code
        if (row.code == 0xFFFF || row.code == 0x0000) return false;  // floating or absent bus
        if (row.programmed() != (row.family != Family::unknown)) return false;
        if (row.ssd_window != (row.family == Family::ssd128x)) return false;
        if (row.command_set() != (row.family == Family::dcs)) return false;
        if (row.command_set()) {
            // Programmed by commands alone, through the window commands, found by its read.
            if (row.sequence_length != 0 || row.command_count == 0 || row.id_command == 0) return false;
            if (row.address_x_register != kNoCursorRegister || row.address_y_register != kNoCursorRegister) return false;
            if (!init::sets_parameter(row.commands, row.command_count, dcs::MADCTL, row.access_control)) return false;
            if (!init::sets_parameter(row.commands, row.command_count, dcs::COLMOD, dcs::COLMOD_16BIT)) return false;
            if (!init::waits_after_reset_and_sleep_out(row.commands, row.command_count)) return false;
            if ((row.access_control & dcs::MADCTL_MV) != 0) return false;  // X first, as the others
            // The driver's cursor cache stands for this code with its complement, an unlisted code.
            for (size_t j = 0; j < kKnownCount; ++j)
                if (kKnown[j].code == static_cast<uint16_t>(row.code ^ 0xFFFFu)) return false;
            continue;
        }
        if (row.command_count != 0 || row.address_x_register == kNoCursorRegister) return false;
        if (row.programmed() && !init::sets_entry_mode(row.sequence, row.sequence_length,
                                                       row.entry_mode_register, row.entry_mode))
            return false;  // the entry mode restored after a block is the one programmed
        // The orientations set I/D and AM over it: programmed, they are I/D 11, AM 0.
        if (row.programmed() && (row.entry_mode & 0x38u) != 0x30u) return false;
    }
    return !kUnknown.programmed() && !kUnknown.ssd_window;
}
static_assert(rows_are_consistent(),
              "controller table: one row a code, family, protocol, sequence, entry mode and access control agree");
static_assert(&describe(0x1234) == &kUnknown, "unlisted codes are unknown");

}  // namespace controller
