// The strobe budget of the firmware harnesses.
//
// An observer of the harness, not code under test: compiled without the fuzzer's coverage
// instrumentation and the sanitizers (it sees every pin change: tracing its branches cost a
// sixth of a run and would steer the fuzzer by the oracle's own branches, and the sanitizers'
// checks of its few loads and stores cost a tenth).
#pragma once

#include <cstdint>

#include "sim/board/machine.h"
#include "tests/fuzz/support/report.h"

namespace fuzz {

// Thrown by the budget when a run whose bound is larger than the harness affords reaches
// the affordable part: the run is cut there, which is no finding.
struct RunCut {};

// Counts the write and read strobes the MCU makes (whatever the panel does with them) and
// acts when a run goes past its limit.
class StrobeBudget {
public:
    // From here on at most `bound` strobes are allowed: a run that exceeds a bound up to
    // `affordable` is a finding. A larger bound is only sampled: its first `sampled` strobes
    // run and then it is cut (RunCut is thrown).
    void arm(std::uint64_t bound, std::uint64_t affordable, std::uint64_t sampled, const char* what);
    void disarm() { armed_ = false; }
    std::uint64_t strobes() const { return strobes_; }
    // Makes the budget count the strobes on `machine`'s bus for as long as the result lives.
    using Watch = sim::Observers<const sim::panel::BusPins&, std::uint64_t>::Subscription;
    [[nodiscard]] Watch watch(sim::Machine& machine);

private:
    void on_pins(const sim::panel::BusPins& pins);

    bool armed_ = false;
    // The strobe levels last seen (only these: copying the whole pin state at every change
    // goes through the sanitizer's memcpy); none before the first change.
    bool have_previous_ = false;
    bool previous_wr_ = true, previous_rd_ = true;
    std::uint64_t strobes_ = 0;
    std::uint64_t limit_ = 0;
    bool cut_ = false;
    std::uint64_t bound_ = 0;
    const char* what_ = "";
};

}  // namespace fuzz
