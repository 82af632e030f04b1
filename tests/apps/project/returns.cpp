// Draws once and returns from main.
#include "lcd.h"
#include "board/traits.h"

int main(void) {
    tft32_board_start();
    LCD_Init();
    tftlcd_fill(GREEN);
    tftlcd_draw_circle(160, 120, 40, 1, RED);
    return 0;
}
