// Draws the picture of the driver's coordinate systems for the reference through the
// firmware on the simulated panel, and writes what the screen then shows as a PNG:
//   coordinate_picture OUTPUT.png        (make docs)
//   coordinate_picture --check PNG       fails unless PNG shows what the firmware draws now
//                                        (docs/images/coordinate-systems.png, a test)
// The marks are drawn by the calls they explain, so the picture cannot drift from the code:
// the screen's axes with tftlcd_draw_line, the GRAM's axes cell by cell with LCD_DrawPoint1
// (controller coordinates), the grid's with LCD_Bitmap, the Persian pen's words with tftlcd_goto_xy and tftlcd_putsf_mix;
// the labels through the Unicode text path (tft32_text).
#include <cstdio>
#include <string>

#include "board/host/host.h"
#include "lcd.h"
#include "sim/board/machine.h"
#include "sim/output/image.h"

namespace {

constexpr int kInk = 0x0000;        // the screen's own frame
constexpr int kGram = 0x001F;       // the controller's GRAM frame
constexpr int kPen = 0xF800;        // the Persian pen
constexpr int kGrid = 0x03E0;       // the grid of LCD_Bitmap and the 16x24 text
constexpr int kPaper = 0xFFFF;

// An arrow in screen coordinates from (x0, y0) to its head at (x1, y1), the head along an axis.
void arrow(int x0, int y0, int x1, int y1, int color) {
    tftlcd_draw_line(x0, y0, x1, y1, color);
    const int dx = x1 > x0 ? -1 : x1 < x0 ? 1 : 0, dy = y1 > y0 ? -1 : y1 < y0 ? 1 : 0;
    for (int i = 1; i <= 7; ++i) {
        if (dx != 0) {
            tftlcd_write_pixel(static_cast<unsigned>(x1 + dx * i), static_cast<unsigned>(y1 - i), color);
            tftlcd_write_pixel(static_cast<unsigned>(x1 + dx * i), static_cast<unsigned>(y1 + i), color);
        } else {
            tftlcd_write_pixel(static_cast<unsigned>(x1 - i), static_cast<unsigned>(y1 + dy * i), color);
            tftlcd_write_pixel(static_cast<unsigned>(x1 + i), static_cast<unsigned>(y1 + dy * i), color);
        }
    }
}

void label(int x, int y, const char* text, int color) { tft32_text(x, y, text, 1, color); }

// The screen: x to the right, y downwards, (0, 0) top left; what every tftlcd_ call takes.
void draw_screen_frame() {
    arrow(0, 0, 110, 0, kInk);
    arrow(0, 0, 0, 90, kInk);
    label(6, 4, "screen (0,0)", kInk);
    label(114, 0, "x", kInk);
    label(6, 76, "y", kInk);
    label(6, 22, "x 0-319 right", kInk);
    label(6, 38, "y 0-239 down", kInk);
}

// The GRAM, a quarter turn away: cell (X, Y) shows at screen (Y, 239 - X). Its axes are drawn
// cell by cell in controller coordinates, so they land where the controller puts them.
void draw_gram_frame() {
    POINT_COLOR = static_cast<u16>(kGram);
    for (u16 x = 0; x < 100; ++x) LCD_DrawPoint1(x, 0, static_cast<u16>(kGram));  // X upwards
    for (u16 y = 0; y < 110; ++y) LCD_DrawPoint1(0, y, static_cast<u16>(kGram));  // Y to the right
    arrow(0, 140, 0, 139, kGram);   // the heads, in screen terms
    arrow(109, 239, 110, 239, kGram);
    label(6, 212, "GRAM (0,0)", kGram);
    label(6, 144, "GRAM X", kGram);
    label(6, 160, "= 239 - y", kGram);
    label(114, 212, "Y = x", kGram);
}

// The grid of LCD_Bitmap, LCD_Bmp and the 16x24 text: the screen turned half a turn, (0, 0)
// at the bottom right. Its axes are two one-pixel bitmaps placed at grid (0, 0).
void draw_grid_frame() {
    static unsigned short bar[100];
    for (unsigned short& pixel : bar) pixel = static_cast<unsigned short>(kGrid);
    LCD_Bitmap(0, 0, 100, 1, reinterpret_cast<unsigned char*>(bar));  // grid x
    LCD_Bitmap(0, 0, 1, 50, reinterpret_cast<unsigned char*>(bar));   // grid y
    arrow(230, 239, 219, 239, kGrid);  // the heads, in screen terms
    arrow(319, 200, 319, 189, kGrid);
    label(222, 212, "grid (0,0)", kGrid);
}

// The Persian pen: x_font counts pixels leftwards from screen column 317, y_font is the top
// row of its line. A glyph's right edge stands at column 317 - x_font.
void draw_persian_pen() {
    tftlcd_draw_line(317, 60, 317, 180, kPen);
    arrow(317, 64, 240, 64, kPen);
    label(214, 40, "column 317", kPen);
    label(180, 68, "pen x", kPen);
    // "سلام" in UTF-16LE, as unicode2ascii takes it, drawn at pen x 0 and at pen x 60.
    char salam[] = {0x33, 0x06, 0x44, 0x06, 0x27, 0x06, 0x45, 0x06, 0, 0};
    char single_byte[sizeof salam / 2];
    unicode2ascii(salam, single_byte);
    tftlcd_set_font_color(kPen);
    tftlcd_goto_xy(0, 96);
    tftlcd_putsf_mix(reinterpret_cast<const unsigned char*>(single_byte), 1);
    tftlcd_goto_xy(60, 132);
    tftlcd_putsf_mix(reinterpret_cast<const unsigned char*>(single_byte), 1);
    label(150, 96, "pen (0,96)", kPen);
    label(90, 132, "pen (60,132)", kPen);
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: coordinate_picture OUTPUT.png | coordinate_picture --check PNG\n");
        return 2;
    }
    const std::string path = argv[argc - 1];
    sim::Machine machine(host_board(), sim::panel::ControllerChoice{});
    sim::CurrentMachine current(machine);
    host_bring_up();
    tftlcd_fill(kPaper);
    draw_screen_frame();
    draw_gram_frame();
    draw_grid_frame();
    draw_persian_pen();
    const sim::output::Image picture = sim::output::scaled(sim::output::screen_image(machine.panel()), 2);
    std::string error;
    if (check) {
        sim::output::Image committed;
        if (!sim::output::read_png(path, committed, error)) {
            std::fprintf(stderr, "coordinate_picture: %s\n", error.c_str());
            return 1;
        }
        if (!(committed == picture)) {
            std::fprintf(stderr, "coordinate_picture: %s is not what the firmware draws now; redraw it with "
                                 "%s %s and look at it\n", path.c_str(), argv[0], path.c_str());
            return 1;
        }
        return 0;
    }
    if (!sim::output::write_png(path, picture, error)) {
        std::fprintf(stderr, "coordinate_picture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
