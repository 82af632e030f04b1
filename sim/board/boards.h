// What the simulation knows of each board, in one row per board: its name, core clock, the
// MCU model, which pins carry the panel's bus and the host build's cycle estimates. A new
// board is a new row here (and one in the emulator's description, emulated_board.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/clock/clock.h"
#include "sim/mcu/mcu.h"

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
};

// SAM7X board: D0-D15 on PB0-PB15; CS, RS, WR, RD on PA26-PA29; no reset line.
inline constexpr BusWiring kSam7xWiring{
    .control_port = 0 /* PIOA */, .data_port = 1 /* PIOB */, .cs = 26, .rs = 27, .wr = 28, .rd = 29,
    .rst = BusWiring::kNoPin, .low_lane = 0, .high_lane = 8};

// LPC17xx board: D0-D7 on P0.4-P0.11, D8-D15 on P0.15-P0.22; CS, RS, WR, RD on
// P2.8-P2.11, RST on P2.13.
inline constexpr BusWiring kLpcWiring{.control_port = 2, .data_port = 0, .cs = 8, .rs = 9, .wr = 10, .rd = 11,
                                      .rst = 13, .low_lane = 4, .high_lane = 15};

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
