// The tour's Unicode image: board start-up, the controller, the Unicode text path's groups,
// then the idle loop.
#include "board/traits.h"
#include "lcd.h"
#include "tour/tour.h"
#include "unicode/font.h"

// The groups draw in the 12x16 tables: the image links no bitmap font.
const unicode::TextFont& unicode::default_text_font() { return unicode::kTables12x16; }

int main(void) {
    tft32_board_start();
    LCD_Init();
    tour_unicode_pass();
    tft32_idle();
}
