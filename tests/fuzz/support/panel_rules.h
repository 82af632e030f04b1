// The simulated panel's own rules, checked by the panel harness after every step: an observer
// of the harness, compiled without the fuzzer's coverage instrumentation (so that its
// branches neither cost a run nor steer the fuzzer) and without the sanitizers.
//
// The controller drives all data lines or none, a panel without a controller accepts and
// answers nothing, each strobe completes at most one transaction, counters only grow,
// nothing moves while RST is low, and the address counter stays within its register widths.
#pragma once

#include <cstddef>

#include "sim/panel/panel.h"

namespace fuzz {

// What a panel showed after the last step, to compare with after the next.
struct Seen {
    sim::panel::Counters counters;
    std::size_t log_size = 0;
    sim::panel::BusPins pins;
    bool have_pins = false;
};

// Checks the rules after a step; `pins` are the levels the panel was last given. Updates
// `seen`.
void check_panel(const sim::panel::Panel& panel, Seen& seen, const sim::panel::BusPins& pins);

}  // namespace fuzz
