// Fuzzes the drawing operations: every pixel, line, shape, block, grid-text, small-text and
// console operation with random arguments over the whole of their declared types, on any of
// the controllers, a few operations per input.
//
// Every operation runs under a strobe bound computed from its arguments (what its pixels can
// cost, with room for set-up): a run past that bound is a hang and a finding. A bound larger
// than a fuzz run affords is run for a screen line's worth of strobes and then cut. Buffers
// handed to the bitmap and picture operations are allocated exactly as large as they read, so
// a read past their end is caught. Properties checked beyond the sanitizers: the bus ends idle with no
// electrical fault, the documented pixel counts where they follow from the arguments alone,
// the read-back of a pixel, and the console cursor staying on its grid.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/fuzz/support/fuzz_board.h"

namespace {

using fuzz::Board;
using fuzz::kUnbounded;
using fuzz::sat_add;
using fuzz::sat_mul;
using u64 = std::uint64_t;

// What one operation may cost and still be run to its end, in strobes.
constexpr u64 kAffordableStrobes = 20'000;
// Loops that may pass over rows or steps without a pixel to send (all off the screen) cannot be
// cut by the strobe count: arguments that make more passes than this are skipped.
constexpr u64 kAffordablePasses = 2'000'000;
constexpr int kOperationsPerInput = 4;
// Longest string handed to a text operation.
constexpr std::size_t kLongestString = 64;

// Strobes per pixel of each way of writing one:
// tftlcd_write_pixel: two cursor registers, an index and a data write.
constexpr u64 kScreenPixel = 6;
// tftlcd_read_pixel: two cursor registers, an index, the dummy and the real read.
constexpr u64 kScreenRead = 7;
// LCD_DrawPoint: the full window (up to seven registers), the cursor, an index and a data write.
constexpr u64 kControllerPoint = 2 * 7 + 2 * 2 + 2;
// Room for the register writes around a burst or a shape.
constexpr u64 kSetUp = 64;
constexpr u64 kFullScreen = 76'800;
// How far an operation that costs more than a run affords is run before it is cut: one full
// screen line of pixels (the longest, 320) and its set-up. Such runs took nine tenths of the
// harness's time when they ran to kAffordableStrobes, and all they can show beyond this is
// more of the same loop (they are checked by the sanitizers only, as they are cut).
constexpr u64 kSampledStrobes = 320 * kScreenPixel + kSetUp;

u64 span(std::int64_t from, std::int64_t to) { return static_cast<u64>(std::llabs(to - from)) + 1; }

// Pixels of a tftlcd_draw_line: one per step along the major axis, plus the start.
u64 line_pixels(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    return std::max(span(x0, x1), span(y0, y1));
}

// The points of first-last (either order) inside 0..limit - 1.
u64 inside(std::int64_t first, std::int64_t last, std::int64_t limit) {
    const std::int64_t low = std::max<std::int64_t>(std::min(first, last), 0);
    const std::int64_t high = std::min<std::int64_t>(std::max(first, last), limit - 1);
    return high >= low ? static_cast<u64>(high - low + 1) : 0;
}

// The points of a tftlcd_draw_line that lie on the screen, the only ones written: a level or
// upright line's part on it; a slanted one's points counted step by step (as the line steps,
// see Source/graphics/lines.cpp), or nothing known (nullopt) when it has too many to count.
std::optional<u64> line_pixels_on_screen(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    if (y0 == y1) return y0 >= 0 && y0 < HEIGHT ? inside(x0, x1, WIDTH) : 0;
    if (x0 == x1) return x0 >= 0 && x0 < WIDTH ? inside(y0, y1, HEIGHT) : 0;
    if (line_pixels(x0, y0, x1, y1) > kAffordablePasses) return std::nullopt;
    std::int64_t dy = y1 - y0, dx = x1 - x0;
    const int stepy = dy < 0 ? -1 : 1, stepx = dx < 0 ? -1 : 1;
    dy = std::llabs(dy) * 2;
    dx = std::llabs(dx) * 2;
    const auto on_screen = [](std::int64_t x, std::int64_t y) { return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT; };
    u64 count = on_screen(x0, y0);
    if (dx > dy) {
        for (std::int64_t fraction = dy - dx / 2; x0 != x1;) {
            if (fraction >= 0) y0 += stepy, fraction -= dx;
            x0 += stepx;
            fraction += dy;
            count += on_screen(x0, y0);
        }
    } else {
        for (std::int64_t fraction = dx - dy / 2; y0 != y1;) {
            if (fraction >= 0) x0 += stepx, fraction -= dy;
            y0 += stepy;
            fraction += dx;
            count += on_screen(x0, y0);
        }
    }
    return count;
}

// A zero-terminated string from the input in an allocation that ends at its terminator.
class String {
public:
    explicit String(FuzzedDataProvider& data) {
        std::string text = data.ConsumeRandomLengthString(kLongestString);
        text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
        length_ = text.size();
        bytes_.reset(new unsigned char[length_ + 1]);
        std::copy(text.begin(), text.end(), bytes_.get());
        bytes_[length_] = 0;
    }
    unsigned char* bytes() { return bytes_.get(); }
    char* chars() { return reinterpret_cast<char*>(bytes_.get()); }
    std::size_t length() const { return length_; }

private:
    std::size_t length_ = 0;
    std::unique_ptr<unsigned char[]> bytes_;
};

// u16 pixels from the input (zeros once it runs out), in an allocation of exactly `count`.
std::unique_ptr<unsigned short[]> pixels(FuzzedDataProvider& data, std::size_t count) {
    std::unique_ptr<unsigned short[]> out(new unsigned short[count]);
    for (std::size_t i = 0; i < count; ++i) out[i] = data.ConsumeIntegral<unsigned short>();
    return out;
}

class Operations {
    // The shapes step through their whole size, point by point or row by row, whether or not
    // it lies on the screen, and the clip rectangle drops what lies off it before the bus sees
    // it: no strobe then cuts a long run. Their sizes (a radius, half axes, a line's extent
    // from its first point) are kept within 2^20, which a run steps through in milliseconds;
    // the points themselves still range over the whole int.
    static constexpr int kLoopedSize = 1 << 20;
    int looped_size() { return data_.ConsumeIntegralInRange<int>(-kLoopedSize, kLoopedSize); }
    int near(int from) {
        const long long to = static_cast<long long>(from) + looped_size();
        return static_cast<int>(std::clamp<long long>(to, INT_MIN, INT_MAX));
    }

public:
    Operations(Board& board, FuzzedDataProvider& data) : board_(board), data_(data) {}

    // Runs one operation; returns false when it was cut.
    bool run_one() {
        switch (data_.ConsumeIntegralInRange<int>(0, 38)) {
            case 0: return write_pixel();
            case 1: return read_pixel();
            case 2: return run(kFullScreen * kScreenPixel, "tftlcd_clear", [] { tftlcd_clear(); });
            case 3: {
                const int color = data_.ConsumeIntegral<int>();
                return run(kFullScreen * 2, "tftlcd_fill", [&] { tftlcd_fill(color); });
            }
            case 4: {
                const u16 x = data_.ConsumeIntegral<u16>(), y = data_.ConsumeIntegral<u16>();
                return run(kControllerPoint, "LCD_DrawPoint", [&] { LCD_DrawPoint(x, y); });
            }
            case 5: {
                const u16 x = data_.ConsumeIntegral<u16>(), y = data_.ConsumeIntegral<u16>();
                const u16 color = data_.ConsumeIntegral<u16>();
                return run(kControllerPoint, "LCD_DrawPoint1", [&] { LCD_DrawPoint1(x, y, color); });
            }
            case 6: return lcd_fill();
            case 7: return line();
            case 8: return polar_line();
            case 9: return controller_line();
            case 10: return rectangle();
            case 11: return round_rectangle();
            case 12: return circle();
            case 13: return ellipse();
            case 14: return controller_rectangle();
            case 15: return controller_circle();
            case 16: return bargraph();
            case 17: return bitmap(false);
            case 18: return bitmap(true);
            case 19: return picture();
            case 20: return fast_picture();
            case 21: return run(kFullScreen * kScreenPixel, "tftlcd_pattern", [] { tftlcd_pattern(); });
            case 22: return grid_char();
            case 23: return grid_display_char();
            case 24: return grid_string();
            case 25: {
                const unsigned int ln = data_.ConsumeIntegral<unsigned int>();
                return run(20 * kGridCell + kSetUp, "LCD_ClearLn", [&] { LCD_ClearLn(ln); });
            }
            case 26: return show_char();
            case 27: return show_num();
            case 28: return show2num();
            case 29: return show_string();
            case 30: {
                const u8 m = data_.ConsumeIntegral<u8>(), n = data_.ConsumeIntegral<u8>();
                return run(0, "mypow", [&] { (void)mypow(m, n); });
            }
            case 31: return gotoxy();
            case 32: return putchar_();
            case 33: return putsf(false);
            case 34: return putsf(true);
            case 35: return button();
            case 36:
                LCD_SetTextColor(data_.ConsumeIntegral<unsigned short>());
                LCD_SetBackColor(data_.ConsumeIntegral<unsigned short>());
                return true;
            case 37:
                POINT_COLOR = data_.ConsumeIntegral<u16>();
                BACK_COLOR = data_.ConsumeIntegral<u16>();
                return true;
            default: return run(kScreenPixel, "tftlcd_write_pixel", [] { tftlcd_write_pixel(0, 0, 0); });
        }
    }

private:
    static constexpr u64 kGridCell = 16 * 24 + kSetUp;  // one burst of a 16 x 24 cell

    template <typename Operation>
    bool run(u64 bound, const char* what, Operation&& operation) {
        pixels_before_ = board_.panel().counters().pixel_writes;
        return fuzz::run_bounded(board_, sat_add(bound, kSetUp), kAffordableStrobes, kSampledStrobes, what, operation);
    }
    // Pixel writes the panel accepted in the last run.
    u64 pixels_written() const { return board_.panel().counters().pixel_writes - pixels_before_; }
    // The panel counts only what a present controller accepts.
    bool panel_counts() const { return board_.choice().kind != sim::panel::ControllerKind::none; }

    bool write_pixel() {
        const unsigned int x = data_.ConsumeIntegral<unsigned int>(), y = data_.ConsumeIntegral<unsigned int>();
        const int color = data_.ConsumeIntegral<int>();
        if (!run(kScreenPixel, "tftlcd_write_pixel", [&] { tftlcd_write_pixel(x, y, color); })) return false;
        // Only a point on the screen is written: none wraps onto it.
        const u64 expected = x < static_cast<unsigned>(WIDTH) && y < static_cast<unsigned>(HEIGHT) ? 1 : 0;
        if (panel_counts()) FUZZ_CHECK(pixels_written() == expected, "tftlcd_write_pixel(%u, %u) wrote %llu pixels", x, y,
                                       static_cast<unsigned long long>(pixels_written()));
        return true;
    }

    bool read_pixel() {
        const int x = data_.ConsumeIntegral<int>(), y = data_.ConsumeIntegral<int>();
        int color = 0;
        if (!run(kScreenRead, "tftlcd_read_pixel", [&] { color = tftlcd_read_pixel(x, y); })) return false;
        if (!panel_counts()) return true;
        // The point is moved onto the screen first.
        const int cx = std::clamp(x, 0, WIDTH - 1), cy = std::clamp(y, 0, HEIGHT - 1);
        FUZZ_CHECK(color == board_.panel().screen(cx, cy), "tftlcd_read_pixel(%d, %d) = 0x%04X, the screen shows 0x%04X",
                   x, y, color, board_.panel().screen(cx, cy));
        return true;
    }

    bool lcd_fill() {
        const u8 xsta = data_.ConsumeIntegral<u8>(), xend = data_.ConsumeIntegral<u8>();
        const u16 ysta = data_.ConsumeIntegral<u16>(), yend = data_.ConsumeIntegral<u16>();
        const u16 color = data_.ConsumeIntegral<u16>();
        // A reversed range is empty; what lies beyond the GRAM (lines past 239, addresses past
        // 319) is cut off.
        const u64 count = (xend >= xsta && yend >= ysta) ? inside(xsta, xend, 240) * inside(ysta, yend, 320) : 0;
        if (!run(count, "LCD_Fill", [&] { LCD_Fill(xsta, ysta, xend, yend, color); })) return false;
        if (panel_counts()) {
            FUZZ_CHECK(pixels_written() == count, "LCD_Fill(%u, %u, %u, %u) wrote %llu pixels, not %llu", xsta, ysta,
                       xend, yend, static_cast<unsigned long long>(pixels_written()),
                       static_cast<unsigned long long>(count));
        }
        return true;
    }

    bool line() {
        const int x0 = data_.ConsumeIntegral<int>(), y0 = data_.ConsumeIntegral<int>();
        const int x1 = near(x0), y1 = near(y0);
        const int color = data_.ConsumeIntegral<int>();
        const u64 steps = line_pixels(x0, y0, x1, y1);
        const std::optional<u64> on_screen = line_pixels_on_screen(x0, y0, x1, y1);
        if (!run(sat_mul(steps, kScreenPixel), "tftlcd_draw_line", [&] { tftlcd_draw_line(x0, y0, x1, y1, color); }))
            return false;
        if (panel_counts() && on_screen) {
            const u64 count = *on_screen;
            FUZZ_CHECK(pixels_written() == count, "tftlcd_draw_line(%d, %d, %d, %d) wrote %llu pixels, not %llu", x0,
                       y0, x1, y1, static_cast<unsigned long long>(pixels_written()),
                       static_cast<unsigned long long>(count));
        }
        return true;
    }

    bool polar_line() {
        const int x0 = data_.ConsumeIntegral<int>(), y0 = data_.ConsumeIntegral<int>();
        const int d = data_.ConsumeIntegral<int>(), l = data_.ConsumeIntegral<int>();
        const int alpha = data_.ConsumeIntegral<int>(), color = data_.ConsumeIntegral<int>();
        // Its end points are kept within the 16-bit signed range: at most 65,536 steps.
        return run(65'537 * kScreenPixel, "tftlcd_draw_line2", [&] { tftlcd_draw_line2(x0, y0, d, l, alpha, color); });
    }

    bool controller_line() {
        const u16 x1 = data_.ConsumeIntegral<u16>(), y1 = data_.ConsumeIntegral<u16>();
        const u16 x2 = data_.ConsumeIntegral<u16>(), y2 = data_.ConsumeIntegral<u16>();
        // The distance along the longer axis plus two points.
        const u64 points = std::max(span(x1, x2), span(y1, y2)) + 1;
        return run(points * kControllerPoint, "LCD_DrawLine", [&] { LCD_DrawLine(x1, y1, x2, y2); });
    }

    // A screen rectangle's pixels: filled, the clamped area; outlined, its four lines.
    static u64 rectangle_pixels(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool fill) {
        x0 = std::max<std::int64_t>(x0, 0);
        y0 = std::max<std::int64_t>(y0, 0);
        x1 = std::min<std::int64_t>(x1, WIDTH - 1);
        y1 = std::min<std::int64_t>(y1, HEIGHT - 1);
        if (fill) return (x1 >= x0 && y1 >= y0) ? span(x0, x1) * span(y0, y1) : 0;
        // Its four lines, level and upright, each written where it lies on the screen.
        const auto level = [](std::int64_t a, std::int64_t b, std::int64_t y) { return y >= 0 && y < HEIGHT ? inside(a, b, WIDTH) : 0; };
        const auto upright = [](std::int64_t a, std::int64_t b, std::int64_t x) { return x >= 0 && x < WIDTH ? inside(a, b, HEIGHT) : 0; };
        return level(x0, x1, y0) + upright(y0, y1, x1) + level(x1, x0, y1) + upright(y1, y0, x0);
    }

    bool rectangle() {
        const int x0 = data_.ConsumeIntegral<int>(), y0 = data_.ConsumeIntegral<int>();
        const int x1 = data_.ConsumeIntegral<int>(), y1 = data_.ConsumeIntegral<int>();
        const char fill = static_cast<char>(data_.ConsumeIntegral<unsigned char>());
        const int color = data_.ConsumeIntegral<int>();
        const u64 count = rectangle_pixels(x0, y0, x1, y1, fill != 0);
        if (!run(sat_mul(count, kScreenPixel), "tftlcd_draw_rectangle",
                 [&] { tftlcd_draw_rectangle(x0, y0, x1, y1, fill, color); }))
            return false;
        if (panel_counts()) {
            FUZZ_CHECK(pixels_written() == count, "tftlcd_draw_rectangle(%d, %d, %d, %d, %d) wrote %llu pixels, not %llu",
                       x0, y0, x1, y1, int{fill}, static_cast<unsigned long long>(pixels_written()),
                       static_cast<unsigned long long>(count));
        }
        return true;
    }

    bool round_rectangle() {
        const int x0 = data_.ConsumeIntegral<int>(), y0 = data_.ConsumeIntegral<int>();
        const int x1 = near(x0), y1 = near(y0);
        const int rad = looped_size();
        const char fill = static_cast<char>(data_.ConsumeIntegral<unsigned char>());
        const int color = data_.ConsumeIntegral<int>();
        // Every edge, band and span goes through the clamped filled rectangle (a row or column
        // of the screen at most, the band the whole screen); the corner steps are at most
        // rad + 1, with four spans or eight pixels each.
        const u64 steps = static_cast<u64>(std::max(rad, 0)) + 1;
        if (steps > kAffordablePasses) return true;
        const u64 per_step = fill != 0 ? 4 * WIDTH : 8;
        const u64 count = sat_add(kFullScreen + 4 * WIDTH, sat_mul(steps, per_step));
        return run(sat_mul(count, kScreenPixel), "tftlcd_draw_round_rectangle",
                   [&] { tftlcd_draw_round_rectangle(x0, y0, x1, y1, rad, fill, color); });
    }

    bool circle() {
        const int x0 = data_.ConsumeIntegral<int>(), y0 = data_.ConsumeIntegral<int>();
        const int radius = looped_size();
        const char fill = static_cast<char>(data_.ConsumeIntegral<unsigned char>());
        const int color = data_.ConsumeIntegral<int>();
        // At most radius + 1 steps: eight pixels each, or four spans no longer than the diameter.
        const u64 r = static_cast<u64>(std::llabs(static_cast<std::int64_t>(radius)));
        const u64 per_step = fill != 0 ? 4 * (2 * r + 1) : 8;
        const u64 count = sat_mul(r + 1, per_step);
        return run(sat_mul(count, kScreenPixel), "tftlcd_draw_circle",
                   [&] { tftlcd_draw_circle(x0, y0, radius, fill, color); });
    }

    bool ellipse() {
        const int x0 = data_.ConsumeIntegral<int>(), y0 = data_.ConsumeIntegral<int>();
        const int a = looped_size(), b = looped_size();
        const char fill = static_cast<char>(data_.ConsumeIntegral<unsigned char>());
        const int color = data_.ConsumeIntegral<int>();
        // 2b rows; each joins on-screen columns only (two segments of one row step, at most a
        // screen wide) and fills at most two screen rows.
        const u64 rows = 2 * static_cast<u64>(std::max<std::int64_t>(b, 0));
        if (rows > kAffordablePasses) return true;
        const u64 count = sat_mul(rows, 2 * (WIDTH + 1) + 2 * WIDTH);
        return run(sat_mul(count, kScreenPixel), "tftlcd_draw_elliptic",
                   [&] { tftlcd_draw_elliptic(x0, y0, a, b, fill, color); });
    }

    bool controller_rectangle() {
        const u8 x1 = data_.ConsumeIntegral<u8>(), x2 = data_.ConsumeIntegral<u8>();
        const u16 y1 = data_.ConsumeIntegral<u16>(), y2 = data_.ConsumeIntegral<u16>();
        const u64 points = 2 * (span(x1, x2) + 1) + 2 * (span(y1, y2) + 1);
        return run(points * kControllerPoint, "LCD_DrawRectangle", [&] { LCD_DrawRectangle(x1, y1, x2, y2); });
    }

    bool controller_circle() {
        const u8 x0 = data_.ConsumeIntegral<u8>(), r = data_.ConsumeIntegral<u8>();
        const u16 y0 = data_.ConsumeIntegral<u16>();
        // At most r + 1 steps of ten points.
        return run((u64{r} + 1) * 10 * kControllerPoint, "Draw_Circle", [&] { Draw_Circle(x0, y0, r); });
    }

    // Arguments of a window block: w and h over their whole type, skipped (false) when the
    // block is larger than a run affords (its loops run h times even with no pixel to send).
    struct Block {
        unsigned int x, y, w, h;
        u64 pixels;
    };
    bool block_arguments(Block& block) {
        block.x = data_.ConsumeIntegral<unsigned int>();
        block.y = data_.ConsumeIntegral<unsigned int>();
        block.w = data_.ConsumeIntegral<unsigned int>();
        block.h = data_.ConsumeIntegral<unsigned int>();
        block.pixels = u64{block.w} * u64{block.h};
        return block.pixels <= kAffordableStrobes && block.w <= kAffordableStrobes && block.h <= kAffordableStrobes;
    }

    // The pixels a window block sends: all of them when it lies on the screen, else its part
    // on it, of `lines` lines (GRAM lines y.., screen rows 239 - line) of w words each (screen
    // columns 320 - x - w ..).
    static u64 block_part(const Block& block, u64 lines) {
        if (block.w == 0 || lines == 0) return 0;
        const std::int64_t first_column = std::int64_t{WIDTH} - block.x - block.w;
        const std::int64_t last_column = first_column + block.w - 1;
        const std::int64_t last_line = std::int64_t{block.y} + static_cast<std::int64_t>(lines) - 1;
        const bool whole = first_column >= 0 && last_column < WIDTH && last_line < HEIGHT;
        if (whole) return block.pixels;
        return inside(block.y, last_line, HEIGHT) * inside(first_column, last_column, WIDTH);
    }

    bool bargraph() {
        Block block{};
        const unsigned int val = data_.ConsumeIntegral<unsigned int>();
        if (!block_arguments(block)) return true;
        if (!run(block.pixels, "LCD_Bargraph", [&] { LCD_Bargraph(block.x, block.y, block.w, block.h, val); }))
            return false;
        if (panel_counts()) {
            // Its window is one grid line (24) high; the lines past it would land on the first.
            const u64 expected = block_part(block, std::min<u64>(block.h, 24));
            FUZZ_CHECK(pixels_written() == expected, "LCD_Bargraph(w %u, h %u) sent %llu pixels", block.w, block.h,
                       static_cast<unsigned long long>(pixels_written()));
        }
        return true;
    }

    bool bitmap(bool bmp) {
        Block block{};
        if (!block_arguments(block)) return true;
        // Exactly w * h pixels: the caller's part of the bargain, and all it may read.
        const std::unique_ptr<unsigned short[]> array = pixels(data_, static_cast<std::size_t>(block.pixels));
        auto* bytes = reinterpret_cast<unsigned char*>(array.get());
        const char* what = bmp ? "LCD_Bmp" : "LCD_Bitmap";
        if (!run(block.pixels, what, [&] {
                if (bmp) {
                    LCD_Bmp(block.x, block.y, block.w, block.h, bytes);
                } else {
                    LCD_Bitmap(block.x, block.y, block.w, block.h, bytes);
                }
            }))
            return false;
        if (panel_counts()) {
            FUZZ_CHECK(pixels_written() == block_part(block, block.h), "%s(w %u, h %u) sent %llu pixels", what, block.w,
                       block.h, static_cast<unsigned long long>(pixels_written()));
        }
        return true;
    }

    bool picture() {
        const int x0 = data_.ConsumeIntegral<int>(), y0 = data_.ConsumeIntegral<int>();
        const u16 width = data_.ConsumeIntegral<u16>(), height = data_.ConsumeIntegral<u16>();
        // The counters run from x0 and y0 (as unsigned) below the header's bounds and the GRAM's;
        // the image must reach the pixel of the last pair, at stride 240.
        const u64 column_end = std::min<u64>(240, width), row_end = std::min<u64>(320, height);
        const u64 first_column = static_cast<unsigned int>(x0), first_row = static_cast<unsigned int>(y0);
        const u64 columns = column_end > first_column ? column_end - first_column : 0;
        const u64 rows = row_end > first_row ? row_end - first_row : 0;
        const u64 words = 2 + (columns != 0 && rows != 0 ? (rows - 1) * 240 + columns : 0);
        std::unique_ptr<unsigned short[]> image = pixels(data_, static_cast<std::size_t>(words));
        image[0] = width;
        image[1] = height;
        if (!run(rows * columns * kScreenPixel, "LCD_write_pic", [&] { LCD_write_pic(x0, y0, image.get()); }))
            return false;
        if (panel_counts()) {
            // Row y lands on screen row y: those from 240 on lie below the screen.
            const u64 on_screen_rows = first_row < 240 ? std::min<u64>(row_end, 240) - std::min<u64>(first_row, row_end) : 0;
            FUZZ_CHECK(pixels_written() == on_screen_rows * columns, "LCD_write_pic(%d, %d, %ux%u) wrote %llu pixels", x0, y0,
                       width, height, static_cast<unsigned long long>(pixels_written()));
        }
        return true;
    }

    bool fast_picture() {
        const int x0 = data_.ConsumeIntegral<int>(), y0 = data_.ConsumeIntegral<int>();
        // A header and a full frame, whatever the header says.
        std::unique_ptr<unsigned short[]> image = pixels(data_, 2 + kFullScreen);
        if (!run(kFullScreen * 2, "LCD_write_pic_fast", [&] { LCD_write_pic_fast(x0, y0, image.get()); })) return false;
        if (panel_counts()) {
            FUZZ_CHECK(pixels_written() == kFullScreen, "LCD_write_pic_fast sent %llu pixels",
                       static_cast<unsigned long long>(pixels_written()));
        }
        return true;
    }

    bool grid_char() {
        const unsigned int x = data_.ConsumeIntegral<unsigned int>(), y = data_.ConsumeIntegral<unsigned int>();
        // One glyph: exactly its 24 row entries.
        std::unique_ptr<int[]> glyph(new int[CHAR_H]);
        for (int row = 0; row < CHAR_H; ++row) glyph[row] = data_.ConsumeIntegral<int>();
        return run(kGridCell, "LCD_DrawChar", [&] { LCD_DrawChar(x, y, glyph.get()); });
    }

    bool grid_display_char() {
        const unsigned int ln = data_.ConsumeIntegral<unsigned int>(), col = data_.ConsumeIntegral<unsigned int>();
        const unsigned char c = data_.ConsumeIntegral<unsigned char>();
        return run(kGridCell, "LCD_DisplayChar", [&] { LCD_DisplayChar(ln, col, c); });
    }

    bool grid_string() {
        const unsigned int ln = data_.ConsumeIntegral<unsigned int>(), col = data_.ConsumeIntegral<unsigned int>();
        String s(data_);
        return run((s.length() + 1) * kGridCell, "LCD_DisplayString", [&] { LCD_DisplayString(ln, col, s.bytes()); });
    }

    // Points of one small-font character of `size`: size rows of size / 2 points.
    static u64 small_char_points(u8 size) { return u64{size} * (size / 2u) * kControllerPoint + kSetUp; }

    bool show_char() {
        const u8 x = data_.ConsumeIntegral<u8>(), num = data_.ConsumeIntegral<u8>();
        const u8 size = data_.ConsumeIntegral<u8>(), mode = data_.ConsumeIntegral<u8>();
        const u16 y = data_.ConsumeIntegral<u16>();
        return run(small_char_points(size), "LCD_ShowChar", [&] { LCD_ShowChar(x, y, num, size, mode); });
    }

    bool show_num() {
        const u8 x = data_.ConsumeIntegral<u8>(), len = data_.ConsumeIntegral<u8>();
        const u8 size = data_.ConsumeIntegral<u8>();
        const u16 y = data_.ConsumeIntegral<u16>();
        const u32 num = data_.ConsumeIntegral<u32>();
        return run(len * small_char_points(size), "LCD_ShowNum", [&] { LCD_ShowNum(x, y, num, len, size); });
    }

    bool show2num() {
        const u8 x = data_.ConsumeIntegral<u8>(), len = data_.ConsumeIntegral<u8>();
        const u8 size = data_.ConsumeIntegral<u8>(), mode = data_.ConsumeIntegral<u8>();
        const u16 y = data_.ConsumeIntegral<u16>(), num = data_.ConsumeIntegral<u16>();
        return run(len * small_char_points(size), "LCD_Show2Num", [&] { LCD_Show2Num(x, y, num, len, size, mode); });
    }

    bool show_string() {
        const u8 x = data_.ConsumeIntegral<u8>();
        const u16 y = data_.ConsumeIntegral<u16>();
        String s(data_);
        // Each character an 8 x 16 cell; running past the bottom clears the screen, at most
        // once for the start and once for every 19 lines of 30 characters after it.
        const u64 clears = 1 + s.length() / (19 * 29);
        const u64 bound = s.length() * small_char_points(16) + clears * (kFullScreen + kSetUp);
        return run(bound, "LCD_ShowString", [&] { LCD_ShowString(x, y, s.bytes()); });
    }

    void check_cursor(const char* what) {
        FUZZ_CHECK(x_text >= 0 && x_text < 40 && y_text >= 0 && y_text < 15, "%s left the console cursor at (%d, %d)",
                   what, x_text, y_text);
    }

    bool gotoxy() {
        const int x = data_.ConsumeIntegral<int>(), y = data_.ConsumeIntegral<int>();
        tftlcd_gotoxy(x, y);
        check_cursor("tftlcd_gotoxy");
        return true;
    }

    // A console cell: 8 x 16 pixels, each read back first when transparent.
    static constexpr u64 kConsoleCell = 8 * 16 * (kScreenPixel + kScreenRead);

    bool putchar_() {
        const char c = static_cast<char>(data_.ConsumeIntegral<unsigned char>());
        const int fg = data_.ConsumeIntegral<int>(), bg = data_.ConsumeIntegral<int>();
        const int transparent = data_.ConsumeIntegral<int>();
        if (!run(kConsoleCell, "tftlcd_putchar", [&] { tftlcd_putchar(c, fg, bg, transparent); })) return false;
        check_cursor("tftlcd_putchar");
        return true;
    }

    bool putsf(bool mutable_string) {
        String s(data_);
        const int fg = data_.ConsumeIntegral<int>(), bg = data_.ConsumeIntegral<int>();
        const int transparent = data_.ConsumeIntegral<int>();
        const char* what = mutable_string ? "tftlcd_puts" : "tftlcd_putsf";
        if (!run(s.length() * kConsoleCell, what, [&] {
                if (mutable_string) {
                    tftlcd_puts(s.chars(), fg, bg, transparent);
                } else {
                    tftlcd_putsf(s.chars(), fg, bg, transparent);
                }
            }))
            return false;
        check_cursor(what);
        return true;
    }

    bool button() {
        const int x0 = data_.ConsumeIntegral<int>(), y0 = data_.ConsumeIntegral<int>();
        const int x1 = data_.ConsumeIntegral<int>(), y1 = data_.ConsumeIntegral<int>();
        const int color = data_.ConsumeIntegral<int>();
        String label(data_);
        // Two filled halves (each at most the screen), three outlines and the label's ink.
        const std::int64_t X0 = x0, Y0 = y0, X1 = x1, Y1 = y1;
        u64 count = 2 * kFullScreen;
        count = sat_add(count, rectangle_pixels(X0 - 1, Y0 - 1, X1 + 1, Y1 + 1, false));
        count = sat_add(count, rectangle_pixels(X0, Y0, X1, Y1, false));
        count = sat_add(count, rectangle_pixels(X0 + 1, Y0 + 1, X1 - 1, Y1 - 1, false));
        count = sat_add(count, label.length() * 8 * 16);
        return run(sat_mul(count, kScreenPixel), "tftlcd_draw_button",
                   [&] { tftlcd_draw_button(x0, y0, x1, y1, color, label.chars()); });
    }

    Board& board_;
    FuzzedDataProvider& data_;
    u64 pixels_before_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    Board& board = Board::prepare(data.ConsumeIntegral<std::uint8_t>());
    Operations operations(board, data);
    for (int i = 0; i < kOperationsPerInput && data.remaining_bytes() > 0; ++i) {
        operations.run_one();
    }
    return 0;
}
