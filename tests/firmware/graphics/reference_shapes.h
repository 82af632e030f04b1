// The shapes as the graphics layer drew them point by point, before they became runs and
// before they were clipped: the reference the drawing tests compare against. Each point goes
// to target.plot(x, y, colour) as computed, wherever it lies; the target decides what to
// keep.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace reference {

inline std::int64_t held(std::int64_t v) { return std::max<std::int64_t>(INT_MIN, std::min<std::int64_t>(INT_MAX, v)); }

template <typename Target>
void ref_line(Target& c, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint16_t ink) {
    std::int64_t dy = y1 - y0, dx = x1 - x0;
    const int stepy = dy < 0 ? -1 : 1, stepx = dx < 0 ? -1 : 1;
    dy = std::abs(dy) * 2;
    dx = std::abs(dx) * 2;
    c.plot(x0, y0, ink);
    if (dx > dy) {
        std::int64_t fraction = dy - dx / 2;
        while (x0 != x1) {
            if (fraction >= 0) y0 += stepy, fraction -= dx;
            x0 += stepx;
            fraction += dy;
            c.plot(x0, y0, ink);
        }
    } else {
        std::int64_t fraction = dx - dy / 2;
        while (y0 != y1) {
            if (fraction >= 0) x0 += stepx, fraction -= dy;
            y0 += stepy;
            fraction += dx;
            c.plot(x0, y0, ink);
        }
    }
}

template <typename Target>
void ref_rectangle(Target& c, int x0, int y0, int x1, int y1, bool fill, std::uint16_t ink) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, 319);
    y1 = std::min(y1, 239);
    if (fill) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) c.plot(x, y, ink);
        return;
    }
    ref_line(c, x0, y0, x1, y0, ink);
    ref_line(c, x1, y0, x1, y1, ink);
    ref_line(c, x1, y1, x0, y1, ink);
    ref_line(c, x0, y1, x0, y0, ink);
}

inline void midpoint_step(std::int64_t& along, std::int64_t& across, std::int64_t& error) {
    if (error < 0) {
        error += 2 * along + 3;
        along += 1;
    } else {
        error += 2 * (along - across) + 5;
        along += 1;
        across -= 1;
    }
}

template <typename Target>
void ref_round_rectangle(Target& c, int x0, int y0, int x1, int y1, int rad, bool fill, std::uint16_t ink) {
    std::int64_t a = 0, b = rad, p = 1 - b;
    const auto m = [](std::int64_t base, std::int64_t by) { return static_cast<int>(held(base + by)); };
    const int left = m(x0, rad), right = m(x1, -b), top = m(y0, rad), bottom = m(y1, -b);
    const auto span = [&](int l, int r, int row) { ref_rectangle(c, l, row, r, row, true, ink); };
    if (fill) {
        ref_rectangle(c, x0, top, x1, bottom, true, ink);
        do {
            span(m(left, -a), m(right, a), m(top, -b));
            span(m(left, -b), m(right, b), m(top, -a));
            span(m(left, -b), m(right, b), m(bottom, a));
            span(m(left, -a), m(right, a), m(bottom, b));
            midpoint_step(a, b, p);
        } while (a <= b);
        return;
    }
    ref_rectangle(c, left, y0, right, y0, true, ink);
    ref_rectangle(c, left, y1, right, y1, true, ink);
    ref_rectangle(c, x0, top, x0, bottom, true, ink);
    ref_rectangle(c, x1, top, x1, bottom, true, ink);
    do {
        c.plot(m(right, a), m(top, -b), ink);
        c.plot(m(right, b), m(top, -a), ink);
        c.plot(m(right, b), m(bottom, a), ink);
        c.plot(m(right, a), m(bottom, b), ink);
        c.plot(m(left, -a), m(bottom, b), ink);
        c.plot(m(left, -b), m(bottom, a), ink);
        c.plot(m(left, -b), m(top, -a), ink);
        c.plot(m(left, -a), m(top, -b), ink);
        midpoint_step(a, b, p);
    } while (a <= b);
}

template <typename Target>
void ref_circle(Target& c, int x0, int y0, int radius, bool fill, std::uint16_t ink) {
    std::int64_t x = 0, y = radius, e = 1 - y;
    const auto m = [](std::int64_t base, std::int64_t by) { return held(base + by); };
    do {
        if (fill) {
            ref_line(c, m(x0, -x), m(y0, y), m(x0, x), m(y0, y), ink);
            ref_line(c, m(x0, -x), m(y0, -y), m(x0, x), m(y0, -y), ink);
            ref_line(c, m(x0, -y), m(y0, x), m(x0, y), m(y0, x), ink);
            ref_line(c, m(x0, -y), m(y0, -x), m(x0, y), m(y0, -x), ink);
        } else {
            c.plot(m(x0, x), m(y0, y), ink);
            c.plot(m(x0, y), m(y0, x), ink);
            c.plot(m(x0, -x), m(y0, y), ink);
            c.plot(m(x0, -y), m(y0, x), ink);
            c.plot(m(x0, y), m(y0, -x), ink);
            c.plot(m(x0, x), m(y0, -y), ink);
            c.plot(m(x0, -x), m(y0, -y), ink);
            c.plot(m(x0, -y), m(y0, -x), ink);
        }
        midpoint_step(x, y, e);
    } while (x <= y);
}

inline int truncated(double v) {
    if (!(v > static_cast<double>(INT_MIN) - 1.0)) return INT_MIN;
    if (!(v < static_cast<double>(INT_MAX) + 1.0)) return INT_MAX;
    return static_cast<int>(v);
}

template <typename Target>
void ref_ellipse(Target& c, int x0, int y0, int a, int b, bool fill, std::uint16_t ink) {
    const auto half_width = [b](std::int64_t offset) {
        const float rows = static_cast<float>(offset);
        const float q = rows * rows / static_cast<float>(static_cast<std::int64_t>(b) * b);
        return std::sqrt(1.0 - static_cast<double>(q));
    };
    const auto on_screen = [](int x) { return x >= 0 && x < 320; };
    for (std::int64_t row = std::int64_t{y0} - b; row < std::int64_t{y0} + b; ++row) {
        const int y1 = static_cast<int>(held(row)), y2 = static_cast<int>(held(row + 1));
        const double upper = half_width(row - y0), lower = half_width(row + 1 - y0);
        const int x11 = truncated(x0 - a * upper), x12 = truncated(x0 - a * lower);
        const int x21 = truncated(x0 + a * upper), x22 = truncated(x0 + a * lower);
        const bool left = on_screen(x11) && on_screen(x12), right = on_screen(x21) && on_screen(x22);
        if (left) ref_line(c, x11, y1, x12, y2, ink);
        if (right) ref_line(c, x21, y1, x22, y2, ink);
        if (fill && left && right) ref_rectangle(c, x11, y1, x22, y2, true, ink);
    }
}

}  // namespace reference
