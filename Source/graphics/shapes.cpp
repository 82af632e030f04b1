// Rectangles, rounded rectangles, circles and ellipses, built from the line drawers, the
// single-pixel writes and the driver's runs, all cut to the clip rectangle. Nothing is
// buffered and nothing is read back.
#include "graphics/shapes.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>

#include "graphics/float_to_int.h"
#include "graphics/line_runs.h"
#include "graphics/saturating.h"

namespace {

// A coordinate `by` away from `base` (see saturating.h).
// Out of line: the shapes use it at every point, and inline its 64-bit steps would multiply.
[[gnu::noinline]] int moved(int base, int64_t by) { return saturating_move(base, by); }

// The rows `offset` above `top` and below `bottom` (once where they meet), each from `half`
// left of `left` to `half` right of `right`: a pair of rows of a rounded shape. `ordered`:
// ends in the wrong order make the row empty (the rectangle's spans), else they are taken
// in either order (a line's).
void mirrored_rows(pixels::RowRuns& rows, int left, int right, int top, int bottom, int64_t half, int64_t offset,
                   bool ordered, unsigned short color) {
    int first = moved(left, -half), last = moved(right, half);
    if (first > last) {
        if (ordered) return;
        const int swap = first;
        first = last;
        last = swap;
    }
    rows.fill(first, last, moved(top, -offset), color);
    if (offset != 0 || top != bottom) rows.fill(first, last, moved(bottom, offset), color);
}

unsigned short low_half(int color) { return static_cast<unsigned short>(color); }

// The midpoint step shared by the rounded rectangle and the circle, with the offsets from
// before the step: the error term picks whether the second offset moves inward too.
void midpoint_step(int64_t& along, int64_t& across, int64_t& error) {
    if (error < 0) {
        error += 2 * along + 3;
        along += 1;
    } else {
        error += 2 * (along - across) + 5;
        along += 1;
        across -= 1;
    }
}

// Half-width factor of the ellipse at `offset` rows from the centre: sqrt(1 - offset^2/b^2),
// the square and the quotient in single precision, 1 - q and the root in double. b * b is
// formed wide so that no b overflows it (the int product wherever that exists).
double ellipse_half_width(int64_t offset, int b) {
    const float rows = static_cast<float>(offset);
    const float q = rows * rows / static_cast<float>(static_cast<int64_t>(b) * b);
    return sqrt(1.0 - static_cast<double>(q));
}

bool on_screen_column(int x) { return x >= 0 && x < screen::width(); }

}  // namespace

extern "C" {

void tftlcd_draw_rectangle(int x0, int y0, int x1, int y1, char fill, int color) {
    // One-sided clamps only: a start beyond the right or bottom edge, or an end left of or
    // above the screen, stays as it is.
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > screen::last_column()) x1 = screen::last_column();
    if (y1 > screen::last_row()) y1 = screen::last_row();

    if (fill != 0) return pixels::fill_area(x0, y0, x1, y1, low_half(color));
    tftlcd_draw_line(x0, y0, x1, y0, color);  // top
    tftlcd_draw_line(x1, y0, x1, y1, color);  // right
    tftlcd_draw_line(x1, y1, x0, y1, color);  // bottom
    tftlcd_draw_line(x0, y1, x0, y0, color);  // left
}

void tftlcd_draw_round_rectangle(int x0, int y0, int x1, int y1, int rad, char fill, int color) {
    int64_t a = 0;
    int64_t b = rad;
    int64_t P = 1 - b;
    // Corner centres: left and right columns, top and bottom rows.
    const int left = moved(x0, rad);
    const int right = moved(x1, -b);
    const int top = moved(y0, rad);
    const int bottom = moved(y1, -b);

    if (fill != 0) {
        tftlcd_draw_rectangle(x0, top, x1, bottom, 1, color);  // the full-width middle band
        // Each row of a corner once, at its widest: the rows at `a` from the corner centres
        // are met once each, those at `b` again while b stays, each time no wider than the
        // last time (the spans grow with a), so only the last of them is written.
        pixels::RowRuns rows;
        const unsigned short c = low_half(color);
        do {
            mirrored_rows(rows, left, right, top, bottom, b, a, true, c);
            const int64_t a_before = a, b_before = b;
            midpoint_step(a, b, P);
            if (b != b_before || a > b) mirrored_rows(rows, left, right, top, bottom, a_before, b_before, true, c);
        } while (a <= b);
        return;
    }

    tftlcd_draw_rectangle(left, y0, right, y0, 1, color);    // top edge
    tftlcd_draw_rectangle(left, y1, right, y1, 1, color);    // bottom edge
    tftlcd_draw_rectangle(x0, top, x0, bottom, 1, color);    // left edge
    tftlcd_draw_rectangle(x1, top, x1, bottom, 1, color);    // right edge
    const auto pixel = [color](int x, int y) {
        tftlcd_write_pixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y), color);
    };
    do {
        pixel(moved(right, a), moved(top, -b));  // top right
        pixel(moved(right, b), moved(top, -a));
        pixel(moved(right, b), moved(bottom, a));  // bottom right
        pixel(moved(right, a), moved(bottom, b));
        pixel(moved(left, -a), moved(bottom, b));  // bottom left
        pixel(moved(left, -b), moved(bottom, a));
        pixel(moved(left, -b), moved(top, -a));  // top left
        pixel(moved(left, -a), moved(top, -b));
        midpoint_step(a, b, P);
    } while (a <= b);
}

void tftlcd_draw_circle(int x0, int y0, int radius, char fill, int color) {
    int64_t x_offset = 0;
    int64_t y_offset = radius;
    int64_t errorr = 1 - y_offset;
    if (fill != 0) {
        // The rows of the spans from one centre to the other side: the rows at x_offset
        // from the centre once each (y_offset wide), those at y_offset once each at their
        // widest (the last x_offset before y_offset moves), as the midpoint steps meet them.
        // The spans' end points are the outline pixels, so no separate outline is drawn.
        pixels::RowRuns rows;
        const unsigned short c = low_half(color);
        do {
            mirrored_rows(rows, x0, x0, y0, y0, y_offset, x_offset, false, c);
            const int64_t x_before = x_offset, y_before = y_offset;
            midpoint_step(x_offset, y_offset, errorr);
            // On the diagonal both kinds of row are the same span, written already.
            if (y_offset != y_before && x_before != y_before)
                mirrored_rows(rows, x0, x0, y0, y0, x_before, y_before, false, c);
        } while (x_offset <= y_offset);
        return;
    }
    do {
        const auto pixel = [color](int x, int y) {
            tftlcd_write_pixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y), color);
        };
        pixel(moved(x0, x_offset), moved(y0, y_offset));
        pixel(moved(x0, y_offset), moved(y0, x_offset));
        pixel(moved(x0, -x_offset), moved(y0, y_offset));
        pixel(moved(x0, -y_offset), moved(y0, x_offset));
        pixel(moved(x0, y_offset), moved(y0, -x_offset));
        pixel(moved(x0, x_offset), moved(y0, -y_offset));
        pixel(moved(x0, -x_offset), moved(y0, -y_offset));
        pixel(moved(x0, -y_offset), moved(y0, -x_offset));
        midpoint_step(x_offset, y_offset, errorr);
    } while (x_offset <= y_offset);
}

void tftlcd_draw_elliptic(int x0, int y0, int a, int b, char fill, int color) {
    // Row by row, joining the boundary points of consecutive rows; b <= 0 leaves the loop
    // empty, so the division inside never sees b = 0.
    // One run session for the whole ellipse: its segments and blocks are rows.
    pixels::RowRuns runs;
    const unsigned short c = low_half(color);
    // The rows count in 64 bits, so that rows reaching past the int range are held at its
    // end like the other coordinates instead of overflowing.
    // A row's lower half width is the next row's upper one: computed once. A pair of rows
    // wholly above or below the clip rectangle draws nothing, so it is not computed at all.
    // The lower row of the last block, held until the next block's upper row joins it.
    struct HeldRow {
        int row, first, last;
        bool held;
        void flush(pixels::RowRuns& rows, unsigned short color) {
            if (held) rows.fill(first, last, row, color);
            held = false;
        }
    } pending{0, 0, 0, false};
    int64_t known_offset = INT64_MIN;
    double known_width = 0.0;
    for (int64_t row = static_cast<int64_t>(y0) - b; row < static_cast<int64_t>(y0) + b; ++row) {
        const int y1 = moved(y0, row - y0);
        const int y2 = moved(y0, row + 1 - y0);
        if (y2 < clip::area.top || y1 > clip::bottom()) continue;
        const int64_t offset = row - y0;
        const double upper = offset == known_offset ? known_width : ellipse_half_width(offset, b);
        const double lower = ellipse_half_width(offset + 1, b);
        known_offset = offset + 1;
        known_width = lower;
        // Truncated toward zero; a boundary beyond the int range saturates and fails the
        // column test below like any other off-screen column.
        const int x11 = truncate_to_int(static_cast<double>(x0) - static_cast<double>(a) * upper);
        const int x12 = truncate_to_int(static_cast<double>(x0) - static_cast<double>(a) * lower);
        const int x21 = truncate_to_int(static_cast<double>(x0) + static_cast<double>(a) * upper);
        const int x22 = truncate_to_int(static_cast<double>(x0) + static_cast<double>(a) * lower);
        const bool left_on_screen = on_screen_column(x11) && on_screen_column(x12);
        const bool right_on_screen = on_screen_column(x21) && on_screen_column(x22);
        if (left_on_screen) graphics::draw_line_runs(runs, x11, y1, x12, y2, c);
        if (right_on_screen) graphics::draw_line_runs(runs, x21, y1, x22, y2, c);
        if (fill != 0 && left_on_screen && right_on_screen && x11 <= x22) {
            // A two-row block from the left boundary of the upper row to the right boundary
            // of the lower one (tftlcd_draw_rectangle's block). Its upper row is the row the
            // block before covered last: where the two spans meet they are written as one.
            if (pending.held && pending.row == y1 && pending.first <= int64_t{x22} + 1 && int64_t{x11} <= int64_t{pending.last} + 1) {
                pending.first = pending.first < x11 ? pending.first : x11;
                pending.last = pending.last > x22 ? pending.last : x22;
            } else {
                pending.flush(runs, c);
                runs.fill(x11, x22, y1, c);
            }
            if (y2 != y1) {
                pending.flush(runs, c);
                pending = {y2, x11, x22, true};
            }
        }
    }
    pending.flush(runs, c);
}

void LCD_DrawRectangle(u8 x1, u16 y1, u8 x2, u16 y2) {
    LCD_DrawLine(x1, y1, x2, y1);
    LCD_DrawLine(x1, y1, x1, y2);
    LCD_DrawLine(x1, y2, x2, y2);
    LCD_DrawLine(x2, y1, x2, y2);
}

void Draw_Circle(u8 x0, u16 y0, u8 r) {
    int a = 0;
    int b = r;
    int di = 3 - 2 * static_cast<int>(r);
    const int cx = x0;
    const int cy = y0;
    const auto point = [](int x, int y) { LCD_DrawPoint(static_cast<u16>(x), static_cast<u16>(y)); };
    while (a <= b) {
        point(cx - b, cy - a);
        point(cx + b, cy - a);
        point(cx - a, cy + b);
        point(cx - b, cy - a);
        point(cx - a, cy - b);
        point(cx + b, cy + a);
        point(cx + a, cy - b);
        point(cx + a, cy + b);
        point(cx - b, cy + a);
        // This rule advances a before updating di, so it steps inward sooner than the
        // midpoint circle of the tftlcd_ family.
        a += 1;
        if (di < 0) {
            di += 4 * a + 6;
        } else {
            di += 10 + 4 * (a - b);
            b -= 1;
        }
        point(cx + a, cy + b);
    }
}

}  // extern "C"
