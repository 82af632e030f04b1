/// @file
/// Conversion of the polar line's and the ellipse's floating-point coordinates to int.
#pragma once

#include <limits.h>

/// Truncates toward zero, as a plain conversion does, wherever the value fits an int. A value
/// beyond the int range saturates to the nearest end and NaN gives INT_MIN, both far off the
/// screen; a plain conversion of either would be undefined.
inline int truncate_to_int(double value) {
    // The range test is written so that NaN fails it.
    if (!(value > static_cast<double>(INT_MIN) - 1.0)) return INT_MIN;
    if (!(value < static_cast<double>(INT_MAX) + 1.0)) return INT_MAX;
    return static_cast<int>(value);
}
