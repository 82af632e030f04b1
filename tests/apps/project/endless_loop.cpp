// A main loop that never idles nor pauses: each pass draws a bar one row further down.
#include "lcd.h"
#include "board/traits.h"

int main(void) {
    tft32_board_start();
    LCD_Init();
    tftlcd_fill(BLACK);
    for (int row = 0;; row = (row + 1) % 240) tftlcd_draw_line(0, row, 319, row, row % 2 ? GREEN : BLACK);
}
