// Rectangles, rounded rectangles, circles and ellipses, built from the line drawers, the
// single-pixel writes and the driver's runs, all cut to the clip rectangle. Nothing is
// buffered and nothing is read back.
#include "graphics/shapes.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>

#include "graphics/float_to_int.h"
#include "driver/pixels.h"
#include "graphics/saturating.h"

namespace {

// A coordinate `by` away from `base` (see saturating.h).
// Out of line: the shapes use it at every point, and inline its 64-bit steps would multiply.
// From SRAM on the SAM7X, as the rows it places are written from there.
TFT32_RAMFUNC int moved(int base, int64_t by) { return saturating_move(base, by); }

// The rows `offset` above `top` and below `bottom` (once where they meet), each from `half`
// left of `left` to `half` right of `right`: a pair of rows of a rounded shape. `ordered`:
// ends in the wrong order make the row empty (the rectangle's spans), else they are taken
// in either order (a line's).
TFT32_RAMFUNC void mirrored_rows(pixels::RowRuns& rows, int left, int right, int top, int bottom, int64_t half,
                                 int64_t offset, bool ordered, unsigned short color) {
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
[[gnu::always_inline]] inline void midpoint_step(int64_t& along, int64_t& across, int64_t& error) {
    if (error < 0) {
        error += 2 * along + 3;
        along += 1;
    } else {
        error += 2 * (along - across) + 5;
        along += 1;
        across -= 1;
    }
}

// The ellipse's q = offset^2 / b^2 at `offset` rows from the centre, the square and the
// quotient in single precision; its half-width factor is sqrt(1 - q), 1 - q and the root in
// double. b * b is formed wide so that no b overflows it (the int product wherever that
// exists).
float ellipse_q(int64_t offset, int b) {
    const float rows = static_cast<float>(offset);
    return rows * rows / static_cast<float>(static_cast<int64_t>(b) * b);
}

// floor(sqrt(n)), digit by digit.
[[gnu::always_inline]] inline uint32_t integer_sqrt(uint32_t n) {
    uint32_t root = 0;
    for (uint32_t bit = 1u << 30; bit != 0; bit >>= 2) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

// trunc(x0 - a sqrt(1 - q)) and trunc(x0 + a sqrt(1 - q)), as the double-precision steps
// give them, without them where integers settle it: the root of floor((1 - q) 2^32) bounds
// s = |a| sqrt(1 - q) to an interval of |a| 2^-16, and when that interval, widened by 2^-16
// (far beyond the few units in the last place the double steps are off by, for |a| < 2^15
// and |x0| < 2^20), holds no integer, both truncations follow from floor(s). Soft-float
// square roots cost thousands of cycles a row; this a few hundred. False: not settled.
[[gnu::always_inline]] inline bool boundary_columns_by_integers(int x0, int a, float q, int& left, int& right) {
    if (a <= -(1 << 15) || a >= (1 << 15) || x0 <= -(1 << 20) || x0 >= (1 << 20)) return false;
    uint32_t bits;
    __builtin_memcpy(&bits, &q, sizeof bits);
    const int exponent = static_cast<int>(bits >> 23 & 0xFFu);
    if (bits >> 31 != 0 || exponent == 0 || exponent == 0xFF) return false;  // q <= 0, or not a number
    // q = mantissa 2^-shift; q 2^32 rounded up.
    const uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int shift = 150 - exponent;
    uint64_t q_scaled;
    if (shift <= 32) {
        if (shift < 0) return false;
        q_scaled = mantissa << (32 - shift);
    } else {
        const int down = shift - 32;
        q_scaled = down >= 40 ? 1 : (mantissa + (uint64_t{1} << down) - 1) >> down;
    }
    if (q_scaled >= uint64_t{1} << 32) return false;  // q = 1: no width
    // floor((1 - q) 2^32) >= this, so sqrt(1 - q) 2^16 lies in [root, root + 1).
    const uint32_t root = integer_sqrt(static_cast<uint32_t>((uint64_t{1} << 32) - q_scaled));
    const uint32_t magnitude = static_cast<uint32_t>(a < 0 ? -a : a);
    const uint32_t low = magnitude * root, high = magnitude * (root + 1);  // s 2^16 in [low, high)
    if (low == 0 || (low - 1) >> 16 != (high + 1) >> 16) return false;
    const int whole = static_cast<int>((low - 1) >> 16);  // s lies strictly inside (whole, whole + 1)
    // A value strictly between m and m + 1 truncates to m when m >= 0, else to m + 1.
    const auto truncated_between = [](int m) { return m >= 0 ? m : m + 1; };
    const int minus = truncated_between(x0 - whole - 1), plus = truncated_between(x0 + whole);
    left = a < 0 ? plus : minus;
    right = a < 0 ? minus : plus;
    return true;
}

// The boundary columns x0 - a w and x0 + a w of a row whose q is given (w = sqrt(1 - q)),
// truncated toward zero; a boundary beyond the int range saturates and fails the column test
// like any other off-screen column. The double steps out of line, in the flash: they are
// rarely taken.
[[gnu::noinline]] void boundary_columns_in_double(int x0, int a, float q, int& left, int& right) {
    const double half = static_cast<double>(a) * sqrt(1.0 - static_cast<double>(q));
    left = truncate_to_int(static_cast<double>(x0) - half);
    right = truncate_to_int(static_cast<double>(x0) + half);
}
[[gnu::always_inline]] inline void boundary_columns(int x0, int a, float q, int& left, int& right) {
    if (!boundary_columns_by_integers(x0, a, q, left, right)) boundary_columns_in_double(x0, a, q, left, right);
}

bool on_screen_column(int x) { return x >= 0 && x < screen::width(); }

// The points of one screen row, as spans (first <= last) in no order, written as the fewest
// runs: spans that overlap or touch are merged, so every point goes out once.
class RowSpans {
public:
    // Ends in either order.
    [[gnu::always_inline]] void add(int first, int last) {
        if (first > last) {
            const int swap = first;
            first = last;
            last = swap;
        }
        if (count_ == kMost) return;  // never: a row takes at most two blocks' three spans
        // Held one column beyond the screen on either side, where the runs cut them anyway:
        // 16 bits then hold them, and the frame under the runs stays small.
        spans_[count_++] = {held_near_screen(first), held_near_screen(last)};
    }
    void clear() { count_ = 0; }
    // The spans of `other` as well.
    void take(const RowSpans& other) {
        for (int i = 0; i < other.count_; ++i) add(other.spans_[i].first, other.spans_[i].last);
    }
    // Writes the spans on `row` and forgets them.
    TFT32_RAMFUNC void write(pixels::RowRuns& runs, int row, unsigned short color) {
        // Insertion sort by first column: at most six spans.
        for (int i = 1; i < count_; ++i) {
            const Span s = spans_[i];
            int j = i;
            for (; j > 0 && spans_[j - 1].first > s.first; --j) spans_[j] = spans_[j - 1];
            spans_[j] = s;
        }
        int i = 0;
        while (i < count_) {
            const int first = spans_[i].first;
            int last = spans_[i].last;
            for (++i; i < count_ && spans_[i].first <= last + 1; ++i)
                if (spans_[i].last > last) last = spans_[i].last;
            runs.fill(first, last, row, color);
        }
        count_ = 0;
    }

private:
    struct Span {
        int16_t first, last;
    };
    static int16_t held_near_screen(int x) { return static_cast<int16_t>(x < -1 ? -1 : x > WIDTH ? WIDTH : x); }
    static constexpr int kMost = 6;
    Span spans_[kMost];  // the first count_ of them
    int count_ = 0;
};

// The points tftlcd_draw_line writes from (from, y) to (to, y + 1), as the part on each row:
// a steep line (columns at most one apart) is its two end points; a flat one steps down after
// (n - 1) / 2 of its n further columns, the midpoint's tie taken downward.
[[gnu::always_inline]] inline void two_row_line(int from, int to, RowSpans& upper, RowSpans& lower) {
    const int64_t dx = int64_t{to} - from;
    const int64_t n = dx < 0 ? -dx : dx;
    if (n <= 1) {
        upper.add(from, from);
        lower.add(to, to);
        return;
    }
    const int64_t step = dx < 0 ? -1 : 1;
    const int64_t turn = (n - 1) / 2;  // columns after the first on the upper row
    upper.add(from, static_cast<int>(from + step * turn));
    lower.add(static_cast<int>(from + step * (turn + 1)), to);
}

// tftlcd_draw_elliptic, where the board runs code fastest: a row costs a few hundred
// instructions besides its runs.
TFT32_RAMFUNC void draw_ellipse(int x0, int y0, int a, int b, bool fill, unsigned short c) {
    // Row by row, joining the boundary points of consecutive rows; b <= 0 leaves the loop
    // empty, so the division inside never sees b = 0.
    // One run session for the whole ellipse: every row's points are merged into spans and
    // written as runs, each point once.
    pixels::RowRuns runs;
    // The spans of the lower row of the last block, held until the next block's upper row
    // joins them.
    RowSpans rows[2];
    RowSpans* pending = &rows[0];
    RowSpans* lower = &rows[1];
    int pending_row = 0;
    // The rows count in 64 bits, so that rows reaching past the int range are held at its
    // end like the other coordinates instead of overflowing.
    // A row's lower boundary points are the next row's upper ones: computed once. A pair of
    // rows wholly above or below the clip rectangle draws nothing, so it is not computed at
    // all.
    int64_t known_offset = INT64_MIN;
    int known_left = 0, known_right = 0;
    for (int64_t row = static_cast<int64_t>(y0) - b; row < static_cast<int64_t>(y0) + b; ++row) {
        const int y1 = moved(y0, row - y0);
        const int y2 = moved(y0, row + 1 - y0);
        if (y2 < clip::area.top || y1 > clip::bottom()) continue;
        const int64_t offset = row - y0;
        int x11, x21;
        if (offset == known_offset) {
            x11 = known_left;
            x21 = known_right;
        } else {
            boundary_columns(x0, a, ellipse_q(offset, b), x11, x21);
        }
        int x12, x22;
        boundary_columns(x0, a, ellipse_q(offset + 1, b), x12, x22);
        known_offset = offset + 1;
        known_left = x12;
        known_right = x22;
        const bool left_on_screen = on_screen_column(x11) && on_screen_column(x12);
        const bool right_on_screen = on_screen_column(x21) && on_screen_column(x22);
        if (pending_row != y1) pending->write(runs, pending_row, c);
        if (left_on_screen) two_row_line(x11, x12, *pending, *lower);
        if (right_on_screen) two_row_line(x21, x22, *pending, *lower);
        if (fill && left_on_screen && right_on_screen && x11 <= x22) {
            // A two-row block from the left boundary of the upper row to the right boundary
            // of the lower one (tftlcd_draw_rectangle's block).
            pending->add(x11, x22);
            lower->add(x11, x22);
        }
        if (y2 == y1) {
            // Both rows held at one end of the int range (off every clip rectangle).
            pending->take(*lower);
            lower->clear();
            continue;
        }
        pending->write(runs, y1, c);
        RowSpans* const written = pending;
        pending = lower;
        lower = written;
        pending_row = y2;
    }
    pending->write(runs, pending_row, c);
}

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
    draw_ellipse(x0, y0, a, b, fill != 0, low_half(color));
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
