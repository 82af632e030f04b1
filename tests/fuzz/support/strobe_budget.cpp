#include "tests/fuzz/support/strobe_budget.h"

namespace fuzz {

void StrobeBudget::arm(std::uint64_t bound, std::uint64_t affordable, std::uint64_t sampled, const char* what) {
    if (!machine_) fail("the strobe budget of %s was armed without a machine to watch", what);
    start_ = machine_->strobes();
    bound_ = bound;
    cut_ = bound > affordable;
    what_ = what;
    const std::uint64_t limit = cut_ ? sampled : bound;
    // Past the last count there is nothing to watch for.
    if (limit > ~std::uint64_t{0} - start_) {
        machine_->clear_strobe_alarm();
        return;
    }
    machine_->set_strobe_alarm(start_ + limit, [this] { on_limit(); });
}

void StrobeBudget::disarm() {
    if (machine_) machine_->clear_strobe_alarm();
}

void StrobeBudget::on_limit() {
    if (cut_) throw RunCut{};
    fail("%s made more than %llu bus strobes, the bound its arguments allow", what_,
         static_cast<unsigned long long>(bound_));
}

}  // namespace fuzz
