// The strobe budget of the firmware harnesses.
//
// An observer of the harness, not code under test: compiled without the fuzzer's coverage
// instrumentation and the sanitizers. It reads the machine's own strobe count and is called
// only when a run goes past its limit (Machine::set_strobe_alarm), not at every pin change.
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
    // Makes the budget count the strobes on `machine`'s bus: the machine must outlive the
    // budget's last arm() (the alarm it sets calls back into the budget).
    void watch(sim::Machine& machine) { machine_ = &machine; }

    // From here on at most `bound` strobes are allowed: a run that exceeds a bound up to
    // `affordable` is a finding. A larger bound is only sampled: its first `sampled` strobes
    // run and then it is cut (RunCut is thrown).
    void arm(std::uint64_t bound, std::uint64_t affordable, std::uint64_t sampled, const char* what);
    void disarm();
    // The strobes made since the last arm().
    std::uint64_t strobes() const { return machine_ ? machine_->strobes() - start_ : 0; }

private:
    void on_limit();

    sim::Machine* machine_ = nullptr;
    std::uint64_t start_ = 0;  // the machine's count at arm()
    bool cut_ = false;
    std::uint64_t bound_ = 0;
    const char* what_ = "";
};

}  // namespace fuzz
