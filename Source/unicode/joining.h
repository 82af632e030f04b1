/// @file
/// Arabic joining types of every code point, from the generated table.
#pragma once

#include <stdint.h>

#include "unicode/joining_table.h"

namespace unicode {

/// The order is the generated table's (letters U R L D C T of the character data).
enum class JoiningType : uint8_t {
    non_joining,    ///< U
    right_joining,  ///< R: joins the character before it only (alef, dal, reh, waw, ...)
    left_joining,   ///< L
    dual_joining,   ///< D
    join_causing,   ///< C: tatweel, ZERO WIDTH JOINER
    transparent,    ///< T: marks and format characters; they are skipped when joining
};

namespace detail {

constexpr int kJoiningRunCount = sizeof generated::kJoiningRuns / sizeof generated::kJoiningRuns[0];

constexpr bool joining_runs_are_well_formed() {
    if (generated::kJoiningRuns[0] >> 3 != 0) return false;
    for (int i = 0; i < kJoiningRunCount; ++i) {
        if ((generated::kJoiningRuns[i] & 7) > 5) return false;
        if (i > 0 && generated::kJoiningRuns[i] >> 3 <= generated::kJoiningRuns[i - 1] >> 3) return false;
        if (i > 0 && (generated::kJoiningRuns[i] & 7) == (generated::kJoiningRuns[i - 1] & 7)) return false;
    }
    return (generated::kJoiningRuns[kJoiningRunCount - 1] >> 3) < 0x110000;
}
static_assert(joining_runs_are_well_formed(), "runs start at U+0000, ascend, change type, stay in the code space");

}  // namespace detail

/// The joining type of `cp`, looked up in the generated table.
constexpr JoiningType joining_type(char32_t cp) {
    // The last run starting at or before cp.
    int low = 0, high = detail::kJoiningRunCount - 1;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if ((generated::kJoiningRuns[mid] >> 3) <= cp) low = mid; else high = mid - 1;
    }
    return static_cast<JoiningType>(generated::kJoiningRuns[low] & 7);
}

static_assert(joining_type(0x0628) == JoiningType::dual_joining, "beh");
static_assert(joining_type(0x0627) == JoiningType::right_joining, "alef");
static_assert(joining_type(0x0621) == JoiningType::non_joining, "hamza");
static_assert(joining_type(0x0640) == JoiningType::join_causing, "tatweel");
static_assert(joining_type(0x200D) == JoiningType::join_causing, "ZWJ");
static_assert(joining_type(0x200C) == JoiningType::non_joining, "ZWNJ");
static_assert(joining_type(0x064E) == JoiningType::transparent, "fatha");
static_assert(joining_type(0x0041) == JoiningType::non_joining, "A");

}  // namespace unicode
