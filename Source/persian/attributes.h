/// @file
/// The Persian engine's pen and text attributes.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int x_font;   ///< pen, in pixels leftwards from screen column 317
extern int y_font;   ///< top row of the current line
extern int x_base;   ///< line start: a line break returns x_font here
extern int font_color;  ///<ink of the Persian engine (RGB565), set by tftlcd_set_font_color
extern int effect;   ///< brush effect 0-5
extern int italic;  ///<non-zero: glyphs are slanted (tftlcd_italic_on)
extern char highlight;  ///<non-zero: glyphs are drawn on highlight_color (tftlcd_text_highlight_on)
extern unsigned int highlight_color;  ///<paper of highlighted glyphs (RGB565)
extern char fa_num;  ///< non-zero: ASCII digits drawn as Persian digits

/// Sets the ink of the Persian engine (font_color), RGB565.
void tftlcd_set_font_color(int color);
/// Draws the following glyphs on highlight_color (their whole advance, not marks).
void tftlcd_text_highlight_on(void);
/// Draws the following glyphs with their ink only.
void tftlcd_text_highlight_off(void);
/// Sets highlight_color, the paper of highlighted glyphs (RGB565).
void tftlcd_text_highlight_color(unsigned int color);
/// Sets the brush effect of the glyphs drawn with a size (tftlcd_put_bold_char,
/// tftlcd_putsf_mix, the Unicode path): 0 draws each glyph pixel as a size x size block, 1-5
/// stamp a brush of their own at each pixel. A value outside 0-5 is ignored (the effect
/// stays); one written into `effect` directly draws as 0.
void tftlcd_font_effect(int ef);
/// Slants the following glyphs drawn with a size (tftlcd_put_char stays upright).
void tftlcd_italic_on(void);
/// Draws the following glyphs upright.
void tftlcd_italic_off(void);
/// Draws the ASCII digits of the single-byte text as Persian digits.
void tftlcd_fa_num(void);
/// Draws the ASCII digits as they are.
void tftlcd_en_num(void);
/// Puts the Persian pen at (x, y): x in pixels leftwards from screen column 317 (a glyph's
/// right edge stands at 317 - x), y the top row of the line; x also becomes the line start
/// (x_base). x outside 0-319 or y outside 0-239 is taken as 0.
void tftlcd_goto_xy(int x, int y);

#ifdef __cplusplus
}
#endif
