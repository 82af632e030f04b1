// The Persian engine's pen and text attributes.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int x_font;   // pen, in pixels leftwards from screen column 317
extern int y_font;   // top row of the current line
extern int x_base;   // line start: a line break returns x_font here
extern int font_color;
extern int effect;   // brush effect 0-5
extern int italic;
extern char highlight;
extern unsigned int highlight_color;
extern char fa_num;  // non-zero: ASCII digits drawn as Persian digits

void tftlcd_set_font_color(int color);
void tftlcd_text_highlight_on(void);
void tftlcd_text_highlight_off(void);
void tftlcd_text_highlight_color(unsigned int color);
void tftlcd_font_effect(int ef);
void tftlcd_italic_on(void);
void tftlcd_italic_off(void);
void tftlcd_fa_num(void);
void tftlcd_en_num(void);
void tftlcd_goto_xy(int x, int y);

#ifdef __cplusplus
}
#endif
