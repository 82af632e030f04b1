// The Persian engine's pen and text attributes, and the small operations that set them.
#include "persian/attributes.h"

#include "driver/orientation.h"
#include "types.h"

extern "C" {

// All zero at start-up: pen at the top right, black ink, plain upright drawing, no
// highlight, Latin digits.
int x_font;
int y_font;
int x_base;
int font_color;
int effect;
int italic;
char highlight;
unsigned int highlight_color;
char fa_num;

void tftlcd_set_font_color(int color) { font_color = color; }

void tftlcd_text_highlight_on(void) { highlight = 1; }
void tftlcd_text_highlight_off(void) { highlight = 0; }
void tftlcd_text_highlight_color(unsigned int color) { highlight_color = color; }

void tftlcd_font_effect(int ef) {
    // An unknown effect code is ignored: the current effect stays.
    if (ef >= 0 && ef <= 5) effect = ef;
}

void tftlcd_italic_on(void) { italic = 1; }
void tftlcd_italic_off(void) { italic = 0; }

void tftlcd_fa_num(void) { fa_num = 1; }
void tftlcd_en_num(void) { fa_num = 0; }

void tftlcd_goto_xy(int x, int y) {
    // x counts leftwards from the right-hand reference column; off-screen values fall back
    // to 0 per coordinate.
    if (x < 0 || x >= screen::width()) x = 0;
    x_font = x;
    x_base = x;
    y_font = (y < 0 || y >= screen::height()) ? 0 : y;
}

}  // extern "C"
