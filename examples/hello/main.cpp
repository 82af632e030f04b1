// Hello: a greeting in Latin and in Persian, framed by a rounded rectangle, with a small
// sun in the corner. The smallest application that uses text of both scripts and a shape.
#include "lcd.h"
#include "unicode/font.h"
#include "board/traits.h"

namespace {

constexpr char kPersianGreeting[] = "سلام دنیا";  // hello, world

}  // namespace

// The Unicode path draws in the 12x16 tables, not the default bitmap font: the greeting's
// brush effect (4) is the 12x16 tables' own.
// Defining the default here also keeps the bitmap font out of the image.
const unicode::TextFont& unicode::default_text_font() { return unicode::kTables12x16; }

int main(void) {
    tft32_board_start();
    LCD_Init();

    tftlcd_fill(WHITE);
    tftlcd_draw_round_rectangle(20, 30, 299, 209, 12, 0, DARK_BLUE);
    tftlcd_draw_circle(270, 60, 14, 1, GOLD);

    tftlcd_gotoxy(5, 3);  // the console's 8 x 16 cells: column 5, line 3
    tftlcd_putsf("Hello, world", DARK_BLUE, WHITE, 1);

    // UTF-8 straight from the source, shaped and ordered right to left, centred by its measure.
    tftlcd_font_effect(4);
    const Tft32TextSize greeting = tft32_text_size(kPersianGreeting, 3);
    tft32_text((WIDTH - greeting.width) / 2, 110, kPersianGreeting, 3, DARK_GREEN);

    delay_ms(1000);  // a pause of a second or more: the emulator keeps the screen as a scene
    tft32_idle();
}
