// Line drawers: screen-coordinate Bresenham, polar segments, and the controller-coordinate
// symmetric stepper. Every pixel goes straight to the panel; nothing is buffered.
#include "lines.h"

#include <math.h>
#include <stdint.h>

#include "float_to_int.h"
#include "driver/pixels.h"

namespace {

// Polar end points are kept inside the 16-bit signed coordinate range. Within it nothing
// changes; beyond it a column already wraps through the pixel write's 16-bit cut, and a
// segment between the far ends of the int range would run for hours.
constexpr double kPolarLowest = -32768.0;
constexpr double kPolarHighest = 32767.0;

// The limit of atan(q) as q grows without bound: the half-angle of a segment seen from a
// centre that lies on it.
constexpr float kRightAngle = 1.57079637f;

struct PolarEnd {
    double x, y;
};

// Cuts the segment a-b back to the part inside the polar coordinate range (Liang-Barsky),
// so that whatever of it lies near the screen keeps its place and direction. An end that
// is already inside is left exactly as computed; an end moved onto an edge is put exactly
// on it. Returns false when no part is inside.
bool keep_within_range(PolarEnd& a, PolarEnd& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // Each edge as p * t <= q: the part of the segment on the inner side of that edge.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - kPolarLowest, kPolarHighest - a.x, a.y - kPolarLowest, kPolarHighest - a.y};
    double enter = 0.0, leave = 1.0;
    int enter_edge = -1, leave_edge = -1;
    for (int edge = 0; edge < 4; ++edge) {
        if (p[edge] == 0.0) {
            if (q[edge] < 0.0) return false;  // parallel to this edge and outside it
            continue;
        }
        const double t = q[edge] / p[edge];
        if (p[edge] < 0.0) {
            if (t > enter) {
                enter = t;
                enter_edge = edge;
            }
        } else if (t < leave) {
            leave = t;
            leave_edge = edge;
        }
    }
    if (enter > leave) return false;
    const auto onto_edge = [](PolarEnd& end, int edge) {
        const double bound = (edge % 2 == 0) ? kPolarLowest : kPolarHighest;
        (edge < 2 ? end.x : end.y) = bound;
    };
    const PolarEnd from = a;
    if (enter_edge >= 0) {
        a = {from.x + enter * dx, from.y + enter * dy};
        onto_edge(a, enter_edge);
    }
    if (leave_edge >= 0) {
        b = {from.x + leave * dx, from.y + leave * dy};
        onto_edge(b, leave_edge);
    }
    return true;
}

}  // namespace

extern "C" {

void tftlcd_draw_line(int x0, int y0, int x1, int y1, int color) {
    // A level or upright line is one run; a slanted one goes pixel by pixel, in its order.
    const unsigned short c = static_cast<unsigned short>(color);
    if (y0 == y1 && x0 != x1) {
        pixels::RowRuns rows;
        return rows.fill_between(x0, x1, y0, c);
    }
    if (x0 == x1 && y0 != y1) return pixels::fill_column(x0, y0 < y1 ? y0 : y1, y0 < y1 ? y1 : y0, c);
    // The differences and the error term are 64 bits wide: between any two int points the
    // doubled differences exceed an int. On the screen they are the same numbers.
    int64_t dy = static_cast<int64_t>(y1) - y0;
    int64_t dx = static_cast<int64_t>(x1) - x0;
    const int stepy = dy < 0 ? -1 : 1;
    const int stepx = dx < 0 ? -1 : 1;
    dy = (dy < 0 ? -dy : dy) * 2;
    dx = (dx < 0 ? -dx : dx) * 2;
    tftlcd_write_pixel(static_cast<unsigned int>(x0), static_cast<unsigned int>(y0), color);
    if (dx > dy) {
        // x is the major axis. Ties (fraction exactly 0) step y: the minor axis advances
        // toward the end point first, so A->B and B->A may pick different pixels.
        int64_t fraction = dy - (dx / 2);
        while (x0 != x1) {
            if (fraction >= 0) {
                y0 += stepy;
                fraction -= dx;
            }
            x0 += stepx;
            fraction += dy;
            tftlcd_write_pixel(static_cast<unsigned int>(x0), static_cast<unsigned int>(y0), color);
        }
    } else {
        // y is the major axis, including the exact diagonal and the single point.
        int64_t fraction = dx - (dy / 2);
        while (y0 != y1) {
            if (fraction >= 0) {
                x0 += stepx;
                fraction -= dy;
            }
            y0 += stepy;
            fraction += dx;
            tftlcd_write_pixel(static_cast<unsigned int>(x0), static_cast<unsigned int>(y0), color);
        }
    }
}

void tftlcd_draw_line2(int x0, int y0, int d, int l, int alpha, int color) {
    // The angle counts counter-clockwise on a screen whose y grows downward, hence 360 - alpha.
    // The 3.14 (not pi) is part of where the segments land. 360 - alpha is formed wide so
    // that no alpha overflows; it is the int difference wherever that exists.
    const float turned = static_cast<float>(360ll - static_cast<int64_t>(alpha));
    const float alpha1 = static_cast<float>(static_cast<double>(turned) * 3.14 / 180.0);

    // Half-angle of the segment as seen from the centre. With d = 0 the centre lies on the
    // segment: the angle is a right angle (the limit of the arctangent), and the segment
    // runs through the centre at right angles to alpha, l / 2 to either side.
    const int half_length = l / 2;
    float teta;
    if (d == 0) {
        teta = half_length < 0 ? -kRightAngle : kRightAngle;
    } else {
        const float ratio = static_cast<float>(half_length) / static_cast<float>(d);
        teta = static_cast<float>(atan(static_cast<double>(ratio)));
    }

    // Distance from the centre to either end; the squares are formed wide enough for any d
    // and l (the same value as the int sum wherever that does not overflow).
    const int64_t squared = static_cast<int64_t>(d) * d + (static_cast<int64_t>(l) * l) / 4;
    const float r = static_cast<float>(sqrt(static_cast<double>(squared)));

    const float first_angle = alpha1 - teta;
    const float second_angle = alpha1 + teta;
    PolarEnd first{static_cast<double>(x0) + static_cast<double>(r) * cos(static_cast<double>(first_angle)),
                   static_cast<double>(y0) + static_cast<double>(r) * sin(static_cast<double>(first_angle))};
    PolarEnd second{static_cast<double>(x0) + static_cast<double>(r) * cos(static_cast<double>(second_angle)),
                    static_cast<double>(y0) + static_cast<double>(r) * sin(static_cast<double>(second_angle))};
    if (!keep_within_range(first, second)) return;  // wholly beyond any 16-bit column

    // Truncation toward zero, not rounding: the values are inside the int range now.
    tftlcd_draw_line(truncate_to_int(first.x), truncate_to_int(first.y), truncate_to_int(second.x),
                     truncate_to_int(second.y), color);
}

void LCD_DrawLine(u16 x1, u16 y1, u16 x2, u16 y2) {
    int xerr = 0;
    int yerr = 0;
    int delta_x = static_cast<int>(x2) - static_cast<int>(x1);
    int delta_y = static_cast<int>(y2) - static_cast<int>(y1);
    int uRow = x1;
    int uCol = y1;
    int incx, incy;
    if (delta_x > 0) {
        incx = 1;
    } else if (delta_x == 0) {
        incx = 0;
    } else {
        incx = -1;
        delta_x = -delta_x;
    }
    if (delta_y > 0) {
        incy = 1;
    } else if (delta_y == 0) {
        incy = 0;
    } else {
        incy = -1;
        delta_y = -delta_y;
    }
    const int distance = delta_x > delta_y ? delta_x : delta_y;
    // distance + 2 passes. The counter is wider than the coordinates: a 16-bit one could
    // never pass distance + 1 = 65535 or 65536 and would loop forever.
    for (uint32_t t = 0; t <= static_cast<uint32_t>(distance) + 1u; ++t) {
        LCD_DrawPoint(static_cast<u16>(uRow), static_cast<u16>(uCol));
        xerr += delta_x;
        yerr += delta_y;
        if (xerr > distance) {
            xerr -= distance;
            uRow += incx;
        }
        if (yerr > distance) {
            yerr -= distance;
            uCol += incy;
        }
    }
}

}  // extern "C"
