/// @file
/// Coordinates formed beyond the int range: computed in 64 bits and held at the nearer end.
#pragma once

#include <limits.h>
#include <stdint.h>

/// `base` moved `by`, held at the nearer end of the int range when it lies beyond: only a
/// shape reaching past the int range notices. (An int sum would overflow there, and a wrapped
/// one would join the two ends of the range with lines four billion pixels long.)
inline int saturating_move(int base, int64_t by) {
    const int64_t sum = static_cast<int64_t>(base) + by;
    if (sum < INT_MIN) return INT_MIN;
    if (sum > INT_MAX) return INT_MAX;
    return static_cast<int>(sum);
}
