// How every harness reports a finding.
#pragma once

namespace fuzz {

// Stops the process with a message naming the broken property: what libFuzzer reports as a
// finding, with the input that caused it.
[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define FUZZ_CHECK(condition, ...)        \
    do {                                  \
        if (!(condition)) {               \
            ::fuzz::fail(__VA_ARGS__);    \
        }                                 \
    } while (0)

}  // namespace fuzz
