// @NAME@: starts the board, brings up the panel, draws a first screen and stays there.
#include "lcd.h"
#include "board/traits.h"

int main(void) {
    tft32_board_start();  // the board's timebase (the reset handler has set the clocks)
    LCD_Init();           // identifies the controller and programs it

    tftlcd_fill(WHITE);
    tftlcd_draw_round_rectangle(20, 30, 299, 209, 12, 0, DARK_BLUE);
    tft32_text(40, 48, "@NAME@", 1, DARK_BLUE);                     // UTF-8, any script
    tft32_text_box(20, 100, 280, 32, "سلام دنیا", 2, DARK_BLUE, unicode::Align::centre);

    delay_ms(1000);  // on the emulator every pause of 100 ms or more keeps the screen as a scene
    tft32_idle();    // the end: an endless loop the emulator and a debugger recognise
}
