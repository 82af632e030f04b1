#include "sim/board/boards.h"

namespace sim {

namespace {

static_assert(kSam7xWiring.to_port(0x9325) == 0x9325u << TFT32_SAM7X_D0, "one 16-bit lane from D0's bit of PIOB");
static_assert(kLpcWiring.to_port(0x9325) == (0x25u << TFT32_LPC17XX_D0 | 0x93u << TFT32_LPC17XX_D8), "lane mapping");
static_assert(kLpcWiring.from_port(kLpcWiring.to_port(0x9325)) == 0x9325, "lane mapping both ways");

// Host costs: fitted to the emulator's cycle model of the real images (tft32 emu bench): a
// pixel of LCD_Clear's burst is 5 register accesses and one wait() on the SAM7X (136 cycles)
// and 10 accesses and 3 wait()s on the LPC17xx (122 cycles); the count-down loops' passes as
// the compilers lay them out (the SAM7X's with its flash wait state).
const BoardDescription kBoards[] = {
    {Board::sam7x, "sam7x", 47923200u, [](Clock& clock) -> std::unique_ptr<mcu::Mcu> {
         return std::make_unique<mcu::Sam7x>(clock);
     },
     kSam7xWiring, HostCosts{25, 11, 20}},
    {Board::lpc17xx, "lpc17xx", 100000000u, [](Clock& clock) -> std::unique_ptr<mcu::Mcu> {
         return std::make_unique<mcu::Lpc17xx>(clock);
     },
     kLpcWiring, HostCosts{10, 7, 4}},
};

}  // namespace

const BoardDescription& describe(Board board) {
    for (const BoardDescription& d : kBoards) {
        if (d.board == board) return d;
    }
    return kBoards[0];
}

const char* board_name(Board board) { return describe(board).name; }

bool parse_board(const std::string& text, Board& out) {
    for (const BoardDescription& d : kBoards) {
        if (text == d.name) {
            out = d.board;
            return true;
        }
    }
    return false;
}

std::uint32_t board_core_clock_hz(Board board) { return describe(board).core_clock_hz; }
HostCosts host_costs(Board board) { return describe(board).host_costs; }

}  // namespace sim
