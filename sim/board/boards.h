// What the simulation knows of each board, in one row per board: its name, core clock, the
// MCU model, which pins carry the panel's bus and the host build's cycle estimates. A new
// board is a new row here (and one in the emulator's description, emulated_board.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/clock/clock.h"
#include "sim/mcu/mcu.h"

#if defined(TFT32_WIRING)
#include TFT32_WIRING
#endif
#include "board/lpc17xx/wiring_default.h"
#include "board/sam7x/wiring_default.h"

namespace sim {

enum class Board { sam7x, lpc17xx };

// Cycle estimates for the host build, where no instructions are counted. The emulator
// replaces them with the executed code's own cost.
struct HostCosts {
    std::uint32_t register_access;  // one peripheral register read or write
    std::uint32_t nop;              // one call of wait()
    std::uint32_t busy_pass;        // one pass of a delay loop
};

// Which MCU pins carry the 8080 bus: CS, RS, WR, RD (and RST, where wired) on one port,
// D0-D15 on another in two byte lanes.
struct BusWiring {
    static constexpr int kNoPin = -1;

    int control_port, data_port;
    unsigned cs, rs, wr, rd;
    int rst;                       // control-port pin of the panel's reset, or kNoPin (held high)
    unsigned low_lane, high_lane;  // port bits that carry D0 and D8

    constexpr std::uint32_t to_port(std::uint16_t data) const {
        return std::uint32_t(data & 0xFFu) << low_lane | std::uint32_t(data >> 8) << high_lane;
    }
    constexpr std::uint16_t from_port(std::uint32_t bits) const {
        return static_cast<std::uint16_t>(((bits >> low_lane) & 0xFFu) | ((bits >> high_lane) & 0xFFu) << 8);
    }
    constexpr bool operator==(const BusWiring&) const = default;
};

// Each board's pins as its wiring header gives them (board/<board>/wiring_default.h, or the
// application's TFT32_WIRING where this build was given one): the same numbers the firmware
// is compiled with. An emulated image may carry another wiring (image_wiring.h).
//
// SAM7X board: D0-D15 on sixteen consecutive bits of PIOB; CS, RS, WR, RD on PIOA; no
// reset line.
inline constexpr BusWiring kSam7xWiring{.control_port = 0 /* PIOA */, .data_port = 1 /* PIOB */,
                                        .cs = TFT32_SAM7X_CS, .rs = TFT32_SAM7X_RS, .wr = TFT32_SAM7X_WR,
                                        .rd = TFT32_SAM7X_RD, .rst = BusWiring::kNoPin,
                                        .low_lane = TFT32_SAM7X_D0, .high_lane = TFT32_SAM7X_D0 + 8};

// LPC17xx board: D0-D7 and D8-D15 in two lanes of GPIO port 0; CS, RS, WR, RD and RST on
// port 2.
inline constexpr BusWiring kLpcWiring{.control_port = 2, .data_port = 0, .cs = TFT32_LPC17XX_CS,
                                      .rs = TFT32_LPC17XX_RS, .wr = TFT32_LPC17XX_WR, .rd = TFT32_LPC17XX_RD,
                                      .rst = TFT32_LPC17XX_RST, .low_lane = TFT32_LPC17XX_D0,
                                      .high_lane = TFT32_LPC17XX_D8};

// The wiring and MCU model of each board, for code that is compiled per board (the board
// wiring's register path, sim/board/machine.h).
template <Board B>
struct BoardTraits;
template <>
struct BoardTraits<Board::sam7x> {
    using Model = mcu::Sam7x;
    static constexpr const BusWiring& wiring = kSam7xWiring;
    // Whether a 32-bit write to `address` lands among the registers of port `port` (and so
    // can move no other port's pins).
    static constexpr bool in_port(std::uint32_t address, int port) {
        return address - (mcu::sam7x::kPioaBase + static_cast<std::uint32_t>(port) * mcu::sam7x::kPioSize) <
               mcu::sam7x::kPioSize;
    }
};
template <>
struct BoardTraits<Board::lpc17xx> {
    using Model = mcu::Lpc17xx;
    static constexpr const BusWiring& wiring = kLpcWiring;
    static constexpr bool in_port(std::uint32_t address, int port) {
        return address - (mcu::lpc17xx::kGpioBase + static_cast<std::uint32_t>(port) * mcu::lpc17xx::kGpioPortStride) <
               mcu::lpc17xx::kGpioPortStride;
    }
};
static_assert(kSam7xWiring.control_port != kSam7xWiring.data_port && kLpcWiring.control_port != kLpcWiring.data_port,
              "the control pins and the data lines on ports of their own");

struct BoardDescription {
    Board board;
    const char* name;            // "sam7x", "lpc17xx"
    std::uint32_t core_clock_hz;  // what the firmware's clock set-up selects
    std::unique_ptr<mcu::Mcu> (*make_mcu)(Clock& clock);
    BusWiring wiring;
    HostCosts host_costs;
};

const BoardDescription& describe(Board board);

const char* board_name(Board board);            // "sam7x", "lpc17xx"
bool parse_board(const std::string& text, Board& out);
std::uint32_t board_core_clock_hz(Board board);  // 47,923,200 or 100,000,000
HostCosts host_costs(Board board);

}  // namespace sim
