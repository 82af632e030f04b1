// Picture: an application's own pictures, converted from PNG when it is built
// (example.cmake: tft32_add_picture, the converter of `tft32 image`). A dithered landscape
// through tftlcd_draw_image, the same picture again running off the screen's corner (only
// its part on the screen is drawn), and a badge with a transparent surround through the
// historic LCD_Bitmap, upright because the converter laid it out for that call.
#include "lcd.h"
#include "board/traits.h"

#include "badge.h"
#include "landscape.h"

int main(void) {
    tft32_board_start();
    LCD_Init();

    tftlcd_fill(WHITE);  // the badge's transparent pixels were blended over white
    tftlcd_gotoxy(2, 1);
    tftlcd_putsf("Pictures from PNG", DARK_BLUE, WHITE, 1);

    draw_landscape(16, 40);
    draw_badge();  // at (204, 40), where the converter placed it
    draw_landscape(232, 168);  // 160 x 100 from (232, 168): clipped at the right and bottom

    delay_ms(1000);  // a pause of a second or more: the emulator keeps the screen as a scene
    tft32_idle();
}
