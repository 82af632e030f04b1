// @NAME@: starts the board, brings up the panel, draws a first screen and stays there.
#include "board/traits.h"
#include "colour.h"
#include "lcd.h"

using namespace tft32::colours;

int main(void) {
    tft32_board_start();  // the board's timebase (the reset handler has set the clocks)
    LCD_Init();           // identifies the controller and programs it

    tftlcd_fill(white);
    tftlcd_draw_round_rectangle(20, 30, 299, 209, 12, 0, dark_blue);
    tftlcd_draw_circle(160, 140, 40, 1, tft32::rgb565(255, 128, 0));  // filled (1), in orange
    tftlcd_gotoxy(5, 3);  // the console's 8 x 16 cells: column 5, line 3
    tftlcd_putsf("@NAME@", dark_blue, white, 1);

    delay_ms(1000);  // on the emulator every pause of 100 ms or more keeps the screen as a scene
    tft32_idle();    // the end: an endless loop the emulator and a debugger recognise
}
