// The tour image: board start-up, the controller, one pass of the tour, then the idle loop
// (the Unicode groups are an image of their own: unicode_main.cpp).
#include "board/traits.h"
#include "lcd.h"
#include "tour/tour.h"
#include "unicode/font.h"

// Any text of the Unicode path draws in the 12x16 tables: the image links no bitmap font.
const unicode::TextFont& unicode::default_text_font() { return unicode::kTables12x16; }

int main(void) {
    tft32_board_start();
    LCD_Init();
    tour_pass();
    tft32_idle();
}
