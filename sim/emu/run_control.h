// How one run of the emulator ends: the first reason given stands (more may come from the
// engine's callbacks before it returns), and the limits of Options, with the messages that
// say which was reached where. The run loop (emulator.cpp) asks it at each block and stops
// the engine when it says so.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "sim/emu/emulator.h"

namespace sim::emu {

class RunControl {
public:
    using Clock = std::chrono::steady_clock;

    // `clock_hz`: the machine's clock, which the virtual-time limit is counted in.
    explicit RunControl(const Options& options, std::uint64_t clock_hz = 0)
        : instruction_limit_(options.instruction_limit),
          wall_clock_limit_(options.wall_clock_limit),
          virtual_time_limit_ms_(options.virtual_time_limit_ms),
          virtual_time_limit_cycles_(options.virtual_time_limit_ms == 0 || clock_hz == 0
                                         ? kNoLimit
                                         : options.virtual_time_limit_ms * clock_hz / 1000u) {}

    // A run begins at `now`: nothing has ended it, and its wall-clock time starts.
    void begin(Clock::time_point now) {
        stopped_ = false;
        outcome_ = Outcome{};
        deadline_ = now + wall_clock_limit_;
    }

    // Ends the run for `kind`: true if this is the first reason given (the engine is then to
    // stop), false if the run had ended already.
    bool stop(Outcome::Kind kind, std::string message) {
        if (stopped_) return false;
        stopped_ = true;
        outcome_.kind = kind;
        outcome_.message = std::move(message);
        return true;
    }
    bool stopped() const { return stopped_; }
    const Outcome& outcome() const { return outcome_; }

    // The instructions since the emulator was made reach the limit; the message saying so,
    // at `where`.
    bool over_instruction_limit(std::uint64_t instructions) const { return instructions >= instruction_limit_; }
    std::string instruction_limit_message(std::uint64_t instructions, const std::string& where) const;
    // `now` is past the run's wall-clock time; the message saying so, at `where`.
    bool past_deadline(Clock::time_point now) const { return now >= deadline_; }
    std::string deadline_message(const std::string& where) const;
    // The machine's clock, at `cycles` since reset, has reached the virtual-time limit; the
    // message saying so, at `where` (an application still running: its main loop goes on).
    bool over_virtual_time(std::uint64_t cycles) const { return cycles >= virtual_time_limit_cycles_; }
    std::string virtual_time_message(const std::string& where) const;

private:
    static constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
    std::uint64_t instruction_limit_;
    std::chrono::seconds wall_clock_limit_;
    std::uint64_t virtual_time_limit_ms_;
    std::uint64_t virtual_time_limit_cycles_;
    Clock::time_point deadline_{};
    bool stopped_ = false;
    Outcome outcome_;
};

}  // namespace sim::emu
