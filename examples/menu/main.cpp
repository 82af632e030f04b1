// Menu: a Persian menu of four entries with the second one highlighted, as a settings
// screen would show it; then the highlight moves down one entry.
#include "lcd.h"
#include "unicode/font.h"
#include "board/traits.h"

namespace {

// The entries as UTF-8 ("تنظیمات", settings, is the title).
constexpr char kTitle[] = "تنظیمات";
const char* const kEntries[] = {"نور صفحه", "زبان", "ساعت", "درباره"};
constexpr int kEntryCount = sizeof kEntries / sizeof kEntries[0];

void draw_menu(int selected) {
    tftlcd_fill(DARK_BLUE);
    tftlcd_text_highlight_off();
    tft32_text_box(0, 4, WIDTH, 32, kTitle, 2, YELLOW, unicode::Align::centre);
    tftlcd_draw_line(10, 40, 309, 40, YELLOW);
    for (int i = 0; i < kEntryCount; ++i) {
        if (i == selected) {
            tftlcd_text_highlight_color(LIGHT_BLUE);
            tftlcd_text_highlight_on();
        } else {
            tftlcd_text_highlight_off();
        }
        tft32_text_box(20, 56 + 44 * i, 280, 32, kEntries[i], 2, WHITE);  // right aligned: Persian
    }
    tftlcd_text_highlight_off();
}

}  // namespace

// The Unicode path draws in the 12x16 tables, not the default bitmap font: its entries are
// laid out in the tables' 16-row lines.
// Defining the default here also keeps the bitmap font out of the image.
const unicode::TextFont& unicode::default_text_font() { return unicode::kTables12x16; }

int main(void) {
    tft32_board_start();
    LCD_Init();
    draw_menu(1);
    delay_ms(1000);
    draw_menu(2);
    delay_ms(1000);
    tft32_idle();
}
