// The simulation's virtual clock: CPU cycles at the board's core clock.
#pragma once

#include <cstdint>

namespace sim {

class Clock {
public:
    explicit Clock(std::uint32_t hz) : hz_(hz) {}

    std::uint64_t cycles() const { return cycles_; }
    std::uint32_t hz() const { return hz_; }
    void set_hz(std::uint32_t hz) { hz_ = hz; }
    void advance(std::uint64_t cycles) { cycles_ += cycles; }
    // Moves the clock forward to `cycles` (never back).
    void advance_to(std::uint64_t cycles) {
        if (cycles > cycles_) cycles_ = cycles;
    }
    std::uint64_t nanoseconds() const {
        return static_cast<std::uint64_t>(static_cast<unsigned __int128>(cycles_) * 1000000000u / hz_);
    }

private:
    std::uint64_t cycles_ = 0;
    std::uint32_t hz_;
};

}  // namespace sim
