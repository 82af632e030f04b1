// The tour's Unicode image: board start-up, the controller, the Unicode text path's groups,
// then the idle loop. The groups draw in the default font (kNotoSans16) and name the others
// they show, the 24-pixel and the anti-aliased fonts: the image links no 12x16 table.
#include "board/traits.h"
#include "lcd.h"
#include "tour/tour.h"

int main(void) {
    tft32_board_start();
    LCD_Init();
    tour_unicode_pass();
    tft32_idle();
}
