// What a golden test shows of a scene that differs from its reference: how many pixels
// differ, and a picture of them (matching pixels dimmed, differing ones in magenta).
#pragma once

#include <cstdint>

#include "sim/output/image.h"

namespace testing_support {

inline int differing_pixels(const sim::output::Image& expected, const sim::output::Image& actual) {
    int differing = 0;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) differing += expected.get(x, y) != actual.get(x, y);
    return differing;
}

inline sim::output::Image difference(const sim::output::Image& expected, const sim::output::Image& actual) {
    sim::output::Image out(actual.width, actual.height);
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const std::uint32_t a = actual.get(x, y);
            if (a == expected.get(x, y)) {
                const std::uint32_t r = (a >> 16) / 4, g = ((a >> 8) & 0xFF) / 4, b = (a & 0xFF) / 4;
                out.set(x, y, r << 16 | g << 8 | b);
            } else {
                out.set(x, y, 0xFF00FF);
            }
        }
    return out;
}

}  // namespace testing_support
