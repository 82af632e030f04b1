// One scene drawn upright and at each quarter turn, on the real image: after each drawing the
// glass is read back upright, each logical point where the orientation puts it, and the
// scene's name says whether it matched the upright picture (a checksum of the 240 x 240
// square, in logical order) and left the rest of the glass black.
#include "lcd.h"
#include "board/traits.h"

namespace {

constexpr int kSquare = 240;

struct GlassPoint {
    int x, y;
};
// The glass point that shows logical point (x, y) at `turns` quarter turns.
GlassPoint glass_of(int turns, int x, int y) {
    switch (turns) {
        case 1: return {319 - y, x};
        case 2: return {319 - x, 239 - y};
        case 3: return {y, 239 - x};
        default: return {x, y};
    }
}

void draw_scene() {
    const int width = tftlcd_width();
    tftlcd_draw_rectangle(10, 10, 120, 60, 1, RED);
    tftlcd_draw_circle(170, 60, 40, 1, GREEN);
    tftlcd_draw_line(0, 239, 239, 100, YELLOW);
    tftlcd_draw_elliptic(80, 150, 50, 20, 0, CYAN);
    // The single-byte Persian path, its pen counted from the right (column width - 3).
    tftlcd_set_font_color(WHITE);
    tftlcd_goto_xy(width - 3 - 230, 190);
    tftlcd_putsf_mix(reinterpret_cast<const unsigned char*>("\xC7\xE1\xD3\xE1\xC7\xE3 Ab"), 2);
    // The Unicode path beside it: both text paths in one image, in the default font.
    tft32_text(10, 130, "سلام Ab", 1, WHITE);
    // A clipped shape.
    tftlcd_set_clip(150, 120, 235, 180);
    tftlcd_draw_circle(220, 170, 30, 1, MAGENTA);
    tftlcd_reset_clip();
}

// FNV-1a over the square as the glass shows it at `turns`; `stray` counts the glass points
// outside the square that are not black. Read upright.
unsigned int checksum_as_seen(int turns, int& stray) {
    tftlcd_set_rotation(0);
    const bool portrait = (turns & 1) != 0;
    const int width = portrait ? 240 : 320, height = portrait ? 320 : 240;
    unsigned int sum = 2166136261u;
    stray = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const GlassPoint g = glass_of(turns, x, y);
            const unsigned int value = static_cast<unsigned int>(tftlcd_read_pixel(g.x, g.y));
            if (x < kSquare && y < kSquare) {
                sum = (sum ^ value) * 16777619u;
            } else if (value != BLACK) {
                ++stray;
            }
        }
    return sum;
}

}  // namespace

int main(void) {
    tft32_board_start();
    LCD_Init();
    tftlcd_fill(BLACK);
    draw_scene();
    int stray = 0;
    const unsigned int upright = checksum_as_seen(0, stray);
    tft32_snapshot(stray == 0 ? "upright" : "upright leaves the square");
    static const char* const kMatched[] = {"", "1 turned as upright", "2 turned as upright", "3 turned as upright"};
    static const char* const kDiffers[] = {"", "1 turned differs", "2 turned differs", "3 turned differs"};
    for (int turns = 1; turns < 4; ++turns) {
        tftlcd_fill(BLACK);
        tftlcd_set_rotation(turns);
        draw_scene();
        const bool same = checksum_as_seen(turns, stray) == upright && stray == 0;
        tft32_snapshot(same ? kMatched[turns] : kDiffers[turns]);
    }
    tft32_idle();
}
