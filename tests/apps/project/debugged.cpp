// What the gdb session steps through: a global the frames count, a function that draws one
// frame and a local in main that sums what it returns.
#include "lcd.h"
#include "board/traits.h"

volatile int frames_drawn = 0;

[[gnu::noinline]] int draw_frame(int index) {
    const int colour = index % 2 ? CYAN : MAGENTA;
    tftlcd_draw_rectangle(40 + 20 * index, 40, 120 + 20 * index, 120, 1, colour);
    frames_drawn = frames_drawn + 1;
    return 10 + index;
}

int main(void) {
    tft32_board_start();
    LCD_Init();
    tftlcd_fill(WHITE);
    int total = 0;
    for (int i = 0; i < 3; ++i) total += draw_frame(i);
    tftlcd_draw_line(0, total, 319, total, BLACK);
    tft32_idle();
}
