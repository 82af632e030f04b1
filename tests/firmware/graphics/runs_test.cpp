// Shapes drawn as runs against the same shapes drawn point by point: the per-point
// algorithms below are the reference, each point kept only where it lies inside the clip
// rectangle. A table of shapes, sizes, positions and clip rectangles, on every controller
// the driver programs, the whole GRAM compared.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/firmware/graphics/graphics_fixture.h"
#include "tests/firmware/graphics/reference_shapes.h"

namespace {

using namespace graphics_test;
using namespace reference;

struct Clip {
    int x0, y0, x1, y1;
    bool whole;  // the default: the whole screen, left as it starts
};
constexpr Clip kScreen{0, 0, 319, 239, true};

// The screen as the reference draws it.
class Canvas {
public:
    Canvas(std::uint16_t background, const Clip& clip) : pixels_(320 * 240, background) {
        left_ = std::max(0, std::min(clip.x0, clip.x1));
        right_ = std::min(319, std::max(clip.x0, clip.x1));
        top_ = std::max(0, std::min(clip.y0, clip.y1));
        bottom_ = std::min(239, std::max(clip.y0, clip.y1));
    }
    void plot(std::int64_t x, std::int64_t y, std::uint16_t color) {
        if (x < left_ || x > right_ || y < top_ || y > bottom_) return;
        pixels_[static_cast<std::size_t>(y * 320 + x)] = color;
    }
    std::uint16_t at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * 320 + x)]; }

private:
    std::vector<std::uint16_t> pixels_;
    int left_, right_, top_, bottom_;
};

// ---- the table ----

enum class Kind { line, rectangle, round_rectangle, circle, ellipse };

struct Shape {
    const char* what;
    Kind kind;
    int a, b, c, d, e;  // as the call takes them: corners, centre and radius or axes, radius
    bool fill;
};

const Shape kShapes[] = {
    {"level line", Kind::line, 5, 20, 300, 20, 0, false},
    {"level line right to left", Kind::line, 300, 21, 5, 21, 0, false},
    {"level line past both edges", Kind::line, -40, 22, 400, 22, 0, false},
    {"level line below the screen", Kind::line, 10, 256, 100, 256, 0, false},
    {"upright line", Kind::line, 30, 5, 30, 230, 0, false},
    {"upright line bottom up", Kind::line, 31, 230, 31, 5, 0, false},
    {"upright line past both edges", Kind::line, 32, -50, 32, 300, 0, false},
    {"upright line right of the screen", Kind::line, 330, 5, 330, 100, 0, false},
    {"slanted line off the bottom", Kind::line, 10, 200, 60, 300, 0, false},
    {"filled rectangle", Kind::rectangle, 10, 10, 100, 60, 0, true},
    {"filled rectangle, two rows", Kind::rectangle, 10, 10, 100, 11, 0, true},
    {"filled rectangle, one column", Kind::rectangle, 50, 10, 50, 200, 0, true},
    {"filled rectangle over the screen", Kind::rectangle, -5, -5, 400, 300, 0, true},
    {"rectangle outline past the corner", Kind::rectangle, 300, 220, 400, 300, 0, false},
    {"rounded rectangle", Kind::round_rectangle, 10, 10, 90, 50, 8, false},
    {"filled rounded rectangle", Kind::round_rectangle, 10, 10, 90, 50, 8, true},
    {"filled rounded rectangle, radius past half", Kind::round_rectangle, 10, 10, 30, 22, 9, true},
    {"filled rounded rectangle over the bottom", Kind::round_rectangle, 100, 200, 200, 280, 20, true},
    {"rounded rectangle, negative radius", Kind::round_rectangle, 40, 40, 80, 70, -3, true},
    {"filled circle", Kind::circle, 160, 120, 50, 0, 0, true},
    {"filled circle of radius 0", Kind::circle, 160, 120, 0, 0, 0, true},
    {"filled circle of radius 1", Kind::circle, 160, 120, 1, 0, 0, true},
    {"filled circle, negative radius", Kind::circle, 160, 120, -4, 0, 0, true},
    {"filled circle near the bottom", Kind::circle, 100, 230, 40, 0, 0, true},
    {"filled circle near the top", Kind::circle, 100, 5, 40, 0, 0, true},
    {"filled circle over the left edge", Kind::circle, 3, 100, 30, 0, 0, true},
    {"filled circle over the right edge", Kind::circle, 310, 100, 30, 0, 0, true},
    {"filled circle bigger than the screen", Kind::circle, 160, 120, 300, 0, 0, true},
    {"circle outline near the bottom", Kind::circle, 100, 230, 40, 0, 0, false},
    {"ellipse", Kind::ellipse, 160, 120, 80, 40, 0, false},
    {"filled ellipse", Kind::ellipse, 160, 120, 80, 40, 0, true},
    {"filled ellipse over the bottom", Kind::ellipse, 160, 160, 120, 100, 0, true},
    {"filled tall ellipse", Kind::ellipse, 60, 120, 10, 110, 0, true},
    {"filled ellipse over the right edge", Kind::ellipse, 300, 120, 40, 30, 0, true},
    {"filled ellipse, negative a", Kind::ellipse, 160, 120, -70, 50, 0, true},
    {"ellipse, negative a", Kind::ellipse, 160, 120, -70, 50, 0, false},
    {"filled ellipse of a = 0", Kind::ellipse, 160, 120, 0, 50, 0, true},
    {"filled ellipse of b = 1", Kind::ellipse, 160, 120, 90, 1, 0, true},
    {"filled ellipse wider than 2^15", Kind::ellipse, 160, 120, 40000, 30, 0, true},
    {"filled ellipse, centre far left", Kind::ellipse, -2000000, 120, 2000100, 60, 0, true},
    {"filled ellipse over the top", Kind::ellipse, 100, 10, 60, 90, 0, true},
};

const Clip kClips[] = {
    kScreen,
    {40, 30, 200, 150, false},
    {200, 150, 40, 30, false},     // corners in the other order
    {-100, -100, 1000, 1000, false},  // beyond the screen: the screen
    {150, 110, 150, 110, false},   // one point
    {330, 10, 400, 20, false},     // off the screen: nothing
};

void draw(const Shape& s) {
    switch (s.kind) {
        case Kind::line: return tftlcd_draw_line(s.a, s.b, s.c, s.d, kInk);
        case Kind::rectangle: return tftlcd_draw_rectangle(s.a, s.b, s.c, s.d, s.fill, kInk);
        case Kind::round_rectangle: return tftlcd_draw_round_rectangle(s.a, s.b, s.c, s.d, s.e, s.fill, kInk);
        case Kind::circle: return tftlcd_draw_circle(s.a, s.b, s.c, s.fill, kInk);
        case Kind::ellipse: return tftlcd_draw_elliptic(s.a, s.b, s.c, s.d, s.fill, kInk);
    }
}

void draw_reference(Canvas& canvas, const Shape& s) {
    switch (s.kind) {
        case Kind::line: return ref_line(canvas, s.a, s.b, s.c, s.d, kInk);
        case Kind::rectangle: return ref_rectangle(canvas, s.a, s.b, s.c, s.d, s.fill, kInk);
        case Kind::round_rectangle: return ref_round_rectangle(canvas, s.a, s.b, s.c, s.d, s.e, s.fill, kInk);
        case Kind::circle: return ref_circle(canvas, s.a, s.b, s.c, s.fill, kInk);
        case Kind::ellipse: return ref_ellipse(canvas, s.a, s.b, s.c, s.d, s.fill, kInk);
    }
}

class Runs : public Graphics, public ::testing::WithParamInterface<const char*> {
protected:
    Runs() : Graphics(testing_support::controller(GetParam())) {}

    // The screen against the reference: the number of differing points, and the first few.
    std::string differences(const Canvas& expected) {
        int count = 0;
        std::ostringstream first;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (panel().screen(x, y) != expected.at(x, y) && count++ < 4)
                    first << " (" << x << ", " << y << ")";
        if (count == 0) return {};
        return std::to_string(count) + " points differ, first" + first.str();
    }
};

TEST_P(Runs, EveryShapeIsItsPointByPointDrawingCutToTheClipRectangle) {
    for (const Clip& clip : kClips) {
        for (const Shape& s : kShapes) {
            paint_gram(kBackground);
            if (!clip.whole) tftlcd_set_clip(clip.x0, clip.y0, clip.x1, clip.y1);
            draw(s);
            Canvas expected(kBackground, clip);
            draw_reference(expected, s);
            EXPECT_EQ(differences(expected), "") << s.what << ", clip " << clip.x0 << "," << clip.y0 << " "
                                                 << clip.x1 << "," << clip.y1;
            tftlcd_reset_clip();
        }
    }
}

// The ellipse's boundary columns come from integers where they settle them and from the
// floating-point steps elsewhere: across many sizes (both signs of a, flat and tall), every
// filled and outlined ellipse is its point-by-point drawing.
// Arithmetic that no controller changes: run on one of them.
class EllipseSizes : public Runs {};
TEST_P(EllipseSizes, EllipsesOfManySizesAreTheirPointByPointDrawing) {
    const int sizes[] = {1, 2, 3, 5, 8, 13, 34, 89, 144};
    for (const int a : sizes)
        for (const int b : sizes)
            for (const int sign : {1, -1})
                for (const bool fill : {true, false}) {
                    const Shape s{"", Kind::ellipse, 157, 118, sign * a, b, 0, fill};
                    paint_gram(kBackground);
                    draw(s);
                    Canvas expected(kBackground, kScreen);
                    draw_reference(expected, s);
                    EXPECT_EQ(differences(expected), "") << "a " << sign * a << ", b " << b << (fill ? ", filled" : "");
                }
}

// The runs leave the controller as they found it: the next single point lands where it
// should, with the whole window and the entry mode the controller was programmed with.
TEST_P(Runs, LeaveTheEntryModeAndTheWindowForTheNextPoint) {
    for (const Shape& s : kShapes) {
        paint_gram(kBackground);
        draw(s);
        tftlcd_write_pixel(7, 9, 0x1234);
        EXPECT_EQ(panel().screen(7, 9), 0x1234) << s.what;
        panel().clear_log();
        // A two-pixel burst from a cursor set advances along X, as the programmed mode does.
        LCD_SetCursor(100, 50);
        LCD_CS(0);
        LCD_WriteRAM_Prepare();
        wr_dat_start();
        wr_dat_only(0x4321);
        wr_dat_only(0x4321);
        wr_dat_stop();
        EXPECT_EQ(panel().gram(101, 50), 0x4321) << s.what << ": the entry mode is back";
    }
}

// A window block leaves the window on its block; the runs after it still land in place.
TEST_P(Runs, LandAfterABlockLeftTheWindowNarrow) {
    for (const Shape& s : kShapes) {
        LCD_DisplayChar(3, 4, 'A');
        paint_gram(kBackground);
        draw(s);
        Canvas expected(kBackground, kScreen);
        draw_reference(expected, s);
        EXPECT_EQ(differences(expected), "") << s.what;
    }
}

// Glyphs of the block effect, drawn as runs, against their points one by one: glyph pixel
// (row r, column c) at size s covers x from 317 - pen_x - s c + slant (7 - r), s wide, and
// y from pen_y + s r, s high; with the highlight the columns without ink are paper.
TEST_P(Runs, GlyphsAreTheirPointsOneByOneCutToTheClipRectangle) {
    constexpr std::uint16_t kPaper = 0x07E0;
    struct Glyph {
        int index, size, pen_x, pen_y;
        bool highlighted, slanted;
    };
    const Glyph glyphs[] = {
        {'W', 1, 50, 20, false, false}, {'W', 2, 50, 20, false, false}, {'W', 3, 50, 20, true, false},
        {'A', 2, 60, 40, true, true},   {'g', 1, 80, 60, true, false},  {'g', 2, 80, 60, false, true},
        {'W', 2, 312, 20, true, false},  // across the left edge
        {'A', 3, 100, 220, true, true},  // across the bottom
        {'A', 2, 0, 100, true, true},    // italic rows past the right edge
        {154, 4, 150, 100, false, false},
        // Upright highlighted cells, one window block each, at every size drawn its own way.
        {'W', 2, 50, 20, true, false},   {154, 4, 150, 100, true, false}, {'A', 1, 0, 5, true, false},
        {'g', 3, 300, 228, true, false},  // across the left edge and the bottom
        {'W', 5, 150, -30, true, false},  // above the top
    };
    tftlcd_set_font_color(kInk);
    tftlcd_text_highlight_color(kPaper);
    tftlcd_font_effect(0);
    for (const Clip& clip : {kScreen, Clip{40, 30, 200, 150, false}}) {
        for (const Glyph& g : glyphs) {
            paint_gram(kBackground);
            if (!clip.whole) tftlcd_set_clip(clip.x0, clip.y0, clip.x1, clip.y1);
            if (g.highlighted) tftlcd_text_highlight_on(); else tftlcd_text_highlight_off();
            if (g.slanted) tftlcd_italic_on(); else tftlcd_italic_off();
            x_font = g.pen_x;
            y_font = g.pen_y;
            tftlcd_put_bold_char(static_cast<char>(g.index), g.size);
            tftlcd_reset_clip();

            Canvas expected(kBackground, clip);
            const int columns = std::min(12, static_cast<int>((font12x16[g.index][0] >> 12) & 0xFF));
            const int slant = g.slanted ? 1 : 0;
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < columns; ++c) {
                    const bool ink = ((font12x16[g.index][r] >> c) & 1u) != 0;
                    if (!ink && !g.highlighted) continue;
                    const int x = 317 - g.pen_x - g.size * c + slant * (7 - r), y = g.pen_y + g.size * r;
                    for (int k = 0; k < g.size; ++k)
                        for (int l = 0; l < g.size; ++l) expected.plot(x + k, y + l, ink ? kInk : kPaper);
                }
            EXPECT_EQ(differences(expected), "") << "glyph " << g.index << " size " << g.size << " at " << g.pen_x
                                                 << "," << g.pen_y << (g.highlighted ? " highlighted" : "")
                                                 << (g.slanted ? " italic" : "") << (clip.whole ? "" : ", clipped");
        }
    }
    tftlcd_text_highlight_off();
    tftlcd_italic_off();
}

INSTANTIATE_TEST_SUITE_P(Controllers, Runs, ::testing::Values("9325", "9328", "9320", "9300", "8989", "8999"));
INSTANTIATE_TEST_SUITE_P(OneController, EllipseSizes, ::testing::Values("9325"));

}  // namespace
