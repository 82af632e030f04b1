// What the firmware harnesses share: a brought-up simulated board per controller, a strobe
// budget that turns a run past its bound into a failure, and the bus checks every run ends
// with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "board/host/host.h"
#include "lcd.h"
#include "sim/board/machine.h"
#include "tests/fuzz/support/strobe_budget.h"

namespace fuzz {

// The controllers a harness can draw on: the six the firmware programs, two codes it does
// not know (one with each address map), and no panel at all.
inline constexpr int kControllerCount = 9;
sim::panel::ControllerChoice controller_choice(int index);  // index modulo kControllerCount

// A board of this build's kind with one controller, brought up once by LCD_Init (the
// controller's pauses make bring-up by far the dearest step) and reused across inputs.
class Board {
public:
    // The board with controller `index` (see controller_choice), installed as current, its
    // DeviceCode in place, the full window and the horizontal-first entry mode restored and
    // the firmware's globals at their load values, so that every input starts alike.
    static Board& prepare(int index);
    // After a cut run: ends whatever transaction the bus was in (WR, RD and CS back high) and
    // puts the full window and the entry mode back, as prepare does.
    void recover_bus();

    sim::Machine& machine() { return *machine_; }
    sim::panel::Panel& panel() { return machine_->panel(); }
    const sim::panel::ControllerChoice& choice() const { return choice_; }
    StrobeBudget& budget() { return budget_; }
    // True for the controllers LCD_Init programmed (their display came on).
    bool programmed() const { return programmed_; }

    // The checks after every operation: the bus idle (CS, WR and RD high) and no electrical
    // fault on it, whatever the arguments were.
    void check_bus_after(const char* what);

    explicit Board(sim::panel::ControllerChoice choice);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

private:
    sim::panel::ControllerChoice choice_;
    std::unique_ptr<sim::Machine> machine_;
    std::unique_ptr<sim::CurrentMachine> current_;
    StrobeBudget budget_;
    unsigned short device_code_ = 0;
    bool programmed_ = false;
};

// Runs `operation` on the board under a strobe budget (StrobeBudget::arm); returns false if
// the run was cut.
template <typename Operation>
bool run_bounded(Board& board, std::uint64_t bound, std::uint64_t affordable, std::uint64_t sampled, const char* what,
                 Operation&& operation) {
    board.budget().arm(bound, affordable, sampled, what);
    try {
        operation();
    } catch (const RunCut&) {
        board.budget().disarm();
        board.recover_bus();
        return false;
    }
    board.budget().disarm();
    board.check_bus_after(what);
    return true;
}

// Saturating arithmetic for bounds, so that a bound computed from wild arguments never wraps.
constexpr std::uint64_t kUnbounded = ~std::uint64_t{0};
constexpr std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > kUnbounded - b ? kUnbounded : a + b; }
constexpr std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    return (a != 0 && b > kUnbounded / a) ? kUnbounded : a * b;
}

}  // namespace fuzz
