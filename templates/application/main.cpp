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
    tft32_text(40, 48, "@NAME@", 1, dark_blue);                      // UTF-8, any script
    tft32_text_box(20, 190, 280, 32, "سلام دنیا", 1, dark_blue, unicode::Align::centre);

    // A font of your own, from any TrueType, OpenType or BDF file:
    //   tft32 font MyFont.ttf --size 20 --chars 0x20-0x7E --name my_font -o .
    // writes my_font.h and my_font.cpp; add my_font.cpp to add_executable in CMakeLists.txt, then
    //   #include "my_font.h"
    //   #include "unicode/font.h"
    //   constexpr unicode::TextFont kMyFont = unicode::text_font(fonts::my_font);
    //   unicode::draw_font_text(40, 120, "Hello", 5, kMyFont, DARK_BLUE);  // a Latin line at x 40, y 120
    //   unicode::set_text_font(&kMyFont);  // and the font of the Unicode text path (unicode/text.h)

    delay_ms(1000);  // on the emulator every pause of 100 ms or more keeps the screen as a scene
    tft32_idle();    // the end: an endless loop the emulator and a debugger recognise
}
