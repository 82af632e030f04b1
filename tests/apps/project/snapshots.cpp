// Two snapshots, then one more drawing and the idle loop, with no pause anywhere: the scenes
// are the two snapshots and the screen the run ended on.
#include "lcd.h"
#include "board/traits.h"

int main(void) {
    tft32_board_start();
    LCD_Init();
    tftlcd_fill(RED);
    tft32_snapshot("red");
    tftlcd_fill(BLUE);
    tft32_snapshot("blue");
    tftlcd_draw_rectangle(100, 80, 219, 159, 1, WHITE);
    tft32_idle();
}
