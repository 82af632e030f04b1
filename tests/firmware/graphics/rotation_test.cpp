// The logical screen turned by quarter turns: one scene of every kind of drawing, laid out
// inside the 240 x 240 square that both orientations hold, drawn at each orientation on every
// programmed controller, lands on the glass as the upright scene's picture turned, pixel for
// pixel; the logical extent, the clip rectangle and the traffic of a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/board/boards.h"
#include "sim/output/image.h"
#include "tests/firmware/graphics/graphics_fixture.h"

namespace {

using namespace graphics_test;
using sim::panel::LogEntry;

constexpr int kSquare = 240;  // the logical square every orientation holds

// The glass point that shows logical point (x, y) at `turns` quarter turns.
struct GlassPoint {
    int x, y;
};
GlassPoint glass_of(int turns, int x, int y) {
    switch (turns) {
        case 1: return {319 - y, x};
        case 2: return {319 - x, 239 - y};
        case 3: return {y, 239 - x};
        default: return {x, y};
    }
}

// The Persian text engine's and the fixture's state that the scene changes, put back after.
class SavedAttributes {
public:
    SavedAttributes()
        : font_color_(font_color), effect_(effect), italic_(italic), highlight_(highlight),
          highlight_color_(highlight_color), fa_num_(fa_num), point_(POINT_COLOR), back_(BACK_COLOR) {}
    ~SavedAttributes() {
        font_color = font_color_;
        effect = effect_;
        italic = italic_;
        highlight = highlight_;
        highlight_color = highlight_color_;
        fa_num = fa_num_;
        POINT_COLOR = point_;
        BACK_COLOR = back_;
        tftlcd_reset_clip();
        tftlcd_goto_xy(0, 0);
        tftlcd_gotoxy(0, 0);
    }
    SavedAttributes(const SavedAttributes&) = delete;
    SavedAttributes& operator=(const SavedAttributes&) = delete;

private:
    int font_color_, effect_, italic_;
    char highlight_;
    unsigned int highlight_color_;
    char fa_num_;
    u16 point_, back_;
};

// A picture that says where each of its pixels came from, for the image and bitmap calls.
std::uint16_t patterned(int x, int y) { return static_cast<std::uint16_t>(0x8000 | (y & 0x3F) << 6 | (x & 0x3F)); }

// A whole-frame picture (LCD_write_pic_fast) of the logical screen: line by line (one screen
// column each), from the bottom row up, a pattern of the logical point.
std::vector<unsigned short> frame_picture() {
    const int width = tftlcd_width(), height = tftlcd_height();
    std::vector<unsigned short> frame(2 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    frame[0] = 240;
    frame[1] = 320;
    for (int column = 0; column < width; ++column)
        for (int line = 0; line < height; ++line)
            frame[2 + static_cast<std::size_t>(column * height + line)] =
                static_cast<unsigned short>(0x07E0 ^ patterned(column, height - 1 - line));
    return frame;
}

// Every kind of drawing, in logical coordinates, inside the square: the calls that take
// controller coordinates (LCD_) given the logical frame's line (height - 1 - row), the
// blocks their column counted from the right edge, the Persian pen from the right.
void draw_scene() {
    SavedAttributes saved;
    const int width = tftlcd_width(), height = tftlcd_height();
    const auto line_of = [&](int row) { return height - 1 - row; };

    // Points, lines and shapes.
    for (int i = 0; i < 20; ++i) tftlcd_write_pixel(static_cast<unsigned>(3 + i * 3), static_cast<unsigned>(2 + i), 0xF800);
    tftlcd_draw_line(5, 30, 120, 60, 0x07E0);
    tftlcd_draw_line(130, 5, 130, 90, 0x001F);
    tftlcd_draw_line(140, 20, 230, 20, 0xFFE0);
    tftlcd_draw_line2(60, 120, 5, 40, 30, 0xFD20);
    tftlcd_draw_rectangle(150, 30, 230, 70, 0, 0xF81F);
    tftlcd_draw_rectangle(160, 40, 200, 60, 1, 0x07FF);
    tftlcd_draw_round_rectangle(10, 70, 80, 110, 8, 1, 0x8410);
    tftlcd_draw_circle(110, 100, 18, 1, 0xFBE0);
    tftlcd_draw_circle(110, 100, 24, 0, 0x0010);
    tftlcd_draw_elliptic(190, 100, 30, 14, 1, 0x4208);

    // The controller-coordinate calls.
    POINT_COLOR = 0x001F;
    LCD_DrawLine(static_cast<u16>(line_of(200)), 5, static_cast<u16>(line_of(230)), 60);
    LCD_DrawRectangle(static_cast<u8>(line_of(235)), 70, static_cast<u8>(line_of(215)), 100);
    Draw_Circle(static_cast<u8>(line_of(220)), 130, 10);
    for (int i = 0; i < 10; ++i) LCD_DrawPoint(static_cast<u16>(line_of(200 + i)), static_cast<u16>(150 + 2 * i));
    LCD_DrawPoint1(static_cast<u16>(line_of(205)), 175, 0xF800);
    LCD_Fill(static_cast<u8>(line_of(238)), 180, static_cast<u8>(line_of(225)), 200, 0x07E0);

    // Blocks: a bitmap, its bottom-first form, the bar graph, a grid-text character.
    std::array<unsigned short, 24 * 12> bitmap{};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 24; ++x) bitmap[static_cast<std::size_t>(y * 24 + x)] = patterned(x, y);
    const auto from_right = [&](int left, int w) { return static_cast<unsigned>(width - left - w); };
    const auto lines_from = [&](int top, int h) { return static_cast<unsigned>(height - top - h); };
    LCD_Bitmap(from_right(10, 24), lines_from(120, 12), 24, 12, reinterpret_cast<unsigned char*>(bitmap.data()));
    LCD_Bmp(from_right(40, 24), lines_from(120, 12), 24, 12, reinterpret_cast<unsigned char*>(bitmap.data()));
    LCD_SetTextColor(0xF800);
    LCD_SetBackColor(0x0000);
    LCD_Bargraph(from_right(70, 60), lines_from(135, 24), 60, 20, 600);
    LCD_DrawChar(static_cast<unsigned>(width - 16 - 140), static_cast<unsigned>(height - 24 - 130),
                 &Font_24x16[('R' - 32) * 24]);

    // An RGB565 image, and a small-font character in controller coordinates.
    std::vector<unsigned short> image(30 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 30; ++x) image[static_cast<std::size_t>(y * 30 + x)] = patterned(x + 7, y);
    tftlcd_draw_image(165, 122, 30, 16, image.data());
    POINT_COLOR = 0xFFFF;
    BACK_COLOR = 0x000F;
    LCD_ShowChar(static_cast<u8>(line_of(150)), 205, 'K', 16, 0);

    // The console and a button.
    tftlcd_gotoxy(1, 9);
    tftlcd_putsf("Hi 42", 0xFFFF, 0x0000, 0);
    tftlcd_draw_button(60, 150, 110, 170, 0x0000, const_cast<char*>("OK"));

    // The single-byte Persian path: plain, highlighted and large, from a right column.
    const auto pen_for = [&](int right_column) { return width - 3 - right_column; };
    tftlcd_goto_xy(pen_for(235), 172);
    tftlcd_set_font_color(0xFFFF);
    tftlcd_putsf_mix(reinterpret_cast<const unsigned char*>("\xC7\xE1\xD3\xE1\xC7\xE3 Ab1"), 1);
    tftlcd_text_highlight_color(0x7800);
    tftlcd_text_highlight_on();
    tftlcd_goto_xy(pen_for(150), 190);
    tftlcd_putsf_mix(reinterpret_cast<const unsigned char*>("\xC8\xC7\xC8"), 2);
    tftlcd_text_highlight_off();
    tftlcd_italic_on();
    tftlcd_font_effect(2);
    tftlcd_goto_xy(pen_for(235), 200);
    tftlcd_putsf_mix(reinterpret_cast<const unsigned char*>("\xD3\xE1"), 2);
    tftlcd_italic_off();
    tftlcd_font_effect(0);

    // The Unicode path, without and with its cell painted.
    tft32_text(5, 215, "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 Hello", 1, 0xFFE0);
    tftlcd_font_puts(130, 210, "Text 7", 0x0000, 0xFFFF);

    // A clipped shape and clipped text: only their parts in the clip rectangle.
    tftlcd_set_clip(200, 140, 235, 170);
    tftlcd_draw_circle(230, 160, 20, 1, 0x07E0);
    tft32_text_box(190, 150, 48, 40, "Clip", 2, 0xF800);  // a box both screens hold
    tftlcd_reset_clip();
    tftlcd_set_clip(140, 60, 175, 75);
    tft32_text_box(130, 58, 100, 20, "Cut text", 1, 0xFFFF);
    tftlcd_font_puts(150, 66, "Cell", 0x0000, 0x07FF);
    tftlcd_reset_clip();

    // A picture drawn point by point: its column x at screen column width - 1 - x.
    const int picture_x = width - kSquare + 5;
    std::vector<unsigned short> picture(2 + 10 * 240, 0);
    picture[0] = static_cast<unsigned short>(picture_x + 20);
    picture[1] = 110;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) picture[2 + static_cast<std::size_t>(y * 240 + x)] = patterned(2 * x, y + 9);
    LCD_write_pic(picture_x, 100, picture.data());

    // A whole-frame picture, cut to a clip rectangle.
    const std::vector<unsigned short> frame = frame_picture();
    tftlcd_set_clip(210, 205, 238, 236);
    LCD_write_pic_fast(0, 0, frame.data());
    tftlcd_reset_clip();
}

// The glass as a plain array of RGB565 values.
struct Glass {
    std::vector<std::uint16_t> pixels;
    std::uint16_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * 320 + x)]; }
};
Glass glass_of(sim::panel::Panel& panel) {
    Glass glass;
    glass.pixels.reserve(320 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) glass.pixels.push_back(panel.screen(x, y));
    return glass;
}

class Rotation : public Graphics, public ::testing::WithParamInterface<const char*> {
protected:
    Rotation() : Graphics(testing_support::controller(GetParam())) {}
    void TearDown() override { tftlcd_set_rotation(0); }

    // The scene drawn at `turns`, on a GRAM painted with the background.
    Glass scene_at(int turns) {
        tftlcd_set_rotation(0);
        paint_gram(kBackground);
        tftlcd_set_rotation(turns);
        draw_scene();
        return glass_of(panel());
    }

    void expect_no_faults() {
        for (const sim::panel::Fault& f : panel().faults()) ADD_FAILURE() << f.detail;
    }
};

TEST_P(Rotation, EachOrientationShowsTheUprightSceneTurned) {
    const Glass upright = scene_at(0);
    // The scene keeps to the square and draws much of it, in many colours.
    int drawn = 0;
    std::vector<std::uint16_t> colours;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (x >= kSquare) {
                ASSERT_EQ(upright.at(x, y), kBackground) << "the scene leaves the square at (" << x << ", " << y << ")";
                continue;
            }
            if (upright.at(x, y) == kBackground) continue;
            ++drawn;
            if (std::find(colours.begin(), colours.end(), upright.at(x, y)) == colours.end())
                colours.push_back(upright.at(x, y));
        }
    EXPECT_GT(drawn, 12000);
    EXPECT_GT(colours.size(), 200u);

    const std::string folder =
        std::string(TFT32_BINARY_DIR) + "/rotation/" + sim::board_name(host_board()) + "-" + GetParam();
    const bool write_pictures = std::string(GetParam()) == "9325";
    if (write_pictures) std::filesystem::create_directories(folder);
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE("quarter turns " + std::to_string(turns));
        const Glass turned = scene_at(turns);
        if (write_pictures) {
            std::string error;
            EXPECT_TRUE(sim::output::write_png(folder + "/turns-" + std::to_string(turns) + ".png",
                                               sim::output::screen_image(panel()), error))
                << error;
        }
        // Expected: the upright square turned, the rest of the glass untouched.
        std::vector<std::uint16_t> expected(320 * 240, kBackground);
        for (int y = 0; y < kSquare; ++y)
            for (int x = 0; x < kSquare; ++x) {
                const GlassPoint g = glass_of(turns, x, y);
                expected[static_cast<std::size_t>(g.y * 320 + g.x)] = upright.at(x, y);
            }
        int differences = 0;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const std::uint16_t want = expected[static_cast<std::size_t>(y * 320 + x)];
                if (turned.at(x, y) == want) continue;
                if (++differences <= 5)
                    ADD_FAILURE() << "glass (" << x << ", " << y << "): " << std::hex << turned.at(x, y) << ", expected "
                                  << want;
            }
        EXPECT_EQ(differences, 0);

        // Read back in logical coordinates, the picture as drawn.
        for (const auto& p : std::vector<std::array<int, 2>>{{10, 120}, {110, 100}, {170, 130}, {215, 220}, {3, 2}})
            EXPECT_EQ(tftlcd_read_pixel(p[0], p[1]), upright.at(p[0], p[1])) << p[0] << ", " << p[1];
    }
    expect_no_faults();
}

TEST_P(Rotation, ExtentAndClipFollowTheOrientation) {
    struct Case {
        int set, turns, width, height;
    };
    // In order: each orientation, then values out of range, which change nothing.
    const Case cases[] = {{1, 1, 240, 320}, {2, 2, 320, 240}, {3, 3, 240, 320}, {0, 0, 320, 240},
                          {3, 3, 240, 320}, {4, 3, 240, 320}, {-1, 3, 240, 320}, {90, 3, 240, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        tftlcd_set_clip(5, 5, 6, 6);
        const int before = tftlcd_rotation();
        tftlcd_set_rotation(c.set);
        EXPECT_EQ(tftlcd_rotation(), c.turns);
        EXPECT_EQ(tftlcd_width(), c.width);
        EXPECT_EQ(tftlcd_height(), c.height);
        // A change makes the clip the whole new screen; no change leaves it.
        paint_gram(kBackground);
        tftlcd_draw_rectangle(-50, -50, 5000, 5000, 1, kInk);
        const int filled = 320 * 240 - screen_pixels_not(kInk);
        EXPECT_EQ(filled, before != c.turns ? 320 * 240 : 4);
        tftlcd_reset_clip();
    }

    // A clip rectangle of the portrait screen below row 240 stands where that screen has it.
    tftlcd_set_rotation(1);
    paint_gram(kBackground);
    tftlcd_set_clip(10, 300, 20, 400);  // cut to the screen's rows 300-319
    tftlcd_draw_rectangle(0, 0, 239, 319, 1, kInk);
    EXPECT_EQ(320 * 240 - screen_pixels_not(kInk), 11 * 20);
    for (int y = 300; y < 320; ++y)
        for (int x = 10; x <= 20; ++x) {
            const GlassPoint g = glass_of(1, x, y);
            EXPECT_EQ(panel().screen(g.x, g.y), kInk) << x << ", " << y;
        }
    tftlcd_reset_clip();
    expect_no_faults();
}

TEST_P(Rotation, AChangeSendsOnlyTheAddressOrderAndUprightAgainDrawsAsBefore) {
    // The upright scene's traffic on a fresh start.
    paint_gram(kBackground);
    start_log();
    draw_scene();
    const std::vector<LogEntry> fresh = log();

    // Setting the orientation in effect sends nothing.
    start_log();
    tftlcd_set_rotation(0);
    EXPECT_TRUE(log().empty());

    // A turn and back: only window and address order, and the same scene traffic after.
    start_log();
    tftlcd_set_rotation(2);
    tftlcd_set_rotation(0);
    for (const LogEntry& e : log()) EXPECT_NE(e.kind, LogEntry::Kind::pixel_write);
    EXPECT_FALSE(log().empty());
    paint_gram(kBackground);
    start_log();
    draw_scene();
    EXPECT_EQ(testing_support::first_difference(fresh, log()), "");

    // LCD_Init goes back upright and the clip to the whole screen.
    tftlcd_set_rotation(3);
    tftlcd_set_clip(0, 0, 10, 10);
    LCD_Init();
    EXPECT_EQ(tftlcd_rotation(), 0);
    EXPECT_EQ(tftlcd_width(), 320);
    EXPECT_TRUE(clip::is_whole_screen());
    expect_no_faults();
}

TEST_P(Rotation, UnicodeTextAtSizeOneKeepsToTheClipRectangleInEveryOrientation) {
    struct Case {
        const char* name;
        int background;  // -1: none
    };
    const Case cases[] = {{"ink alone", -1}, {"on its cell", 0x07FF}};
    for (int turns = 0; turns < 4; ++turns)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(turns) + " quarter turns, " + c.name);
            tftlcd_set_rotation(turns);
            paint_gram(kBackground);
            tftlcd_set_clip(20, 30, 60, 38);  // through the middle of the line
            tftlcd_font_puts(10, 25, "Hello world", 0xFFFF, c.background);
            tftlcd_reset_clip();
            int inside = 0, outside = 0;
            for (int y = 0; y < tftlcd_height(); ++y)
                for (int x = 0; x < tftlcd_width(); ++x) {
                    const GlassPoint g = glass_of(turns, x, y);
                    if (panel().screen(g.x, g.y) == kBackground) continue;
                    (x >= 20 && x <= 60 && y >= 30 && y <= 38 ? inside : outside) += 1;
                }
            EXPECT_GT(inside, 20);
            EXPECT_EQ(outside, 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Controllers, Rotation,
                         ::testing::Values("9325", "9328", "9320", "9300", "8999", "8989", "9341", "7789"));

}  // namespace
