// A main loop that pauses 200 ms after each screen, a scene each time, for ever.
#include "lcd.h"
#include "board/traits.h"

int main(void) {
    tft32_board_start();
    LCD_Init();
    for (int i = 0;; ++i) {
        tftlcd_fill(i % 2 ? YELLOW : BLUE);
        delay_ms(200);
    }
}
