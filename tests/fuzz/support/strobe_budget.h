// The strobe budget of the firmware harnesses.
//
// An observer of the harness, not code under test: compiled without the fuzzer's coverage
// instrumentation and the sanitizers. It reads the machine's own strobe count and is called
// only when a run goes past its limit (Machine::set_strobe_alarm), not at every pin change.
#pragma once

#include <cstdint>
#include <utility>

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
    // Keeps a budget on one machine's bus for as long as it lives.
    class Watch {
    public:
        Watch() = default;
        Watch(Watch&& other) noexcept : budget_(std::exchange(other.budget_, nullptr)) {}
        Watch& operator=(Watch&& other) noexcept {
            if (this != &other) {
                reset();
                budget_ = std::exchange(other.budget_, nullptr);
            }
            return *this;
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch() { reset(); }
        void reset();

    private:
        friend class StrobeBudget;
        explicit Watch(StrobeBudget* budget) : budget_(budget) {}
        StrobeBudget* budget_ = nullptr;
    };

    // Makes the budget count the strobes on `machine`'s bus for as long as the result lives.
    [[nodiscard]] Watch watch(sim::Machine& machine);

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
