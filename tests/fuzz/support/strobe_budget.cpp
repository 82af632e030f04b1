#include "tests/fuzz/support/strobe_budget.h"

namespace fuzz {

void StrobeBudget::arm(std::uint64_t bound, std::uint64_t affordable, std::uint64_t sampled, const char* what) {
    armed_ = true;
    strobes_ = 0;
    bound_ = bound;
    cut_ = bound > affordable;
    limit_ = cut_ ? sampled : bound;
    what_ = what;
}

void StrobeBudget::on_pins(const sim::panel::BusPins& pins) {
    if (have_previous_) {
        const bool write_strobe = !previous_wr_ && pins.wr;
        const bool read_strobe = !previous_rd_ && pins.rd;
        strobes_ += static_cast<std::uint64_t>(write_strobe) + static_cast<std::uint64_t>(read_strobe);
    }
    previous_wr_ = pins.wr;
    previous_rd_ = pins.rd;
    have_previous_ = true;
    if (!armed_ || strobes_ <= limit_) return;
    armed_ = false;
    if (cut_) throw RunCut{};
    fail("%s made more than %llu bus strobes, the bound its arguments allow", what_,
         static_cast<unsigned long long>(bound_));
}

StrobeBudget::Watch StrobeBudget::watch(sim::Machine& machine) {
    have_previous_ = false;
    return machine.on_bus.add([this](const sim::panel::BusPins& pins, std::uint64_t) { on_pins(pins); });
}

}  // namespace fuzz
