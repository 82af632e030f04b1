// Paragraph: ordinary Persian through the Unicode text path, as a status screen would show
// it. The title is prepared when the image is built (no conversion at run time); the
// paragraph is UTF-8 in flash, shaped, ordered and broken into lines in its box when drawn:
// zero-width non-joiners, a lam-alef, an Arabic comma and question mark, a Latin product
// name and a number in Persian digits kept left to right, a word in parentheses. The title is
// in the 24 px font, the paragraph in the default 16 px one, and a Latin status line under it
// through tftlcd_font_puts.
#include "lcd.h"
#include "board/traits.h"
#include "unicode/text.h"

namespace {

constexpr auto& kTitle = unicode::prepared_text<u8"وضعیت دستگاه">;  // "device status"
constexpr char kParagraph[] =
    "دمای کنونی ۲۳ درجه است، ولی فن‌ها هنوز روشن‌اند. آیا دستگاه KZR-320 را (برای ۵ دقیقه) خاموش کنم؟";

}  // namespace

int main(void) {
    tft32_board_start();
    LCD_Init();

    tftlcd_fill(WHITE);
    tftlcd_draw_rectangle(0, 0, 319, 35, 1, DARK_BLUE);
    tftlcd_set_font_color(WHITE);
    tftlcd_goto_xy(8, 0);
    unicode::TextOptions title;
    title.font = &unicode::kNotoSans24;  // the 24 px font for the title; the body uses the default, 16 px
    unicode::draw_glyph_text(kTitle.data(), kTitle.size(), title);

    tftlcd_set_font_color(BLACK);
    const unicode::TextBox box = {12, 50, 296, 180};
    unicode::TextOptions body;
    body.box = &box;
    unicode::draw_utf8(kParagraph, static_cast<int>(sizeof kParagraph - 1), body);
    // A Latin status line in the same font, drawn left to right (no shaping, no reordering).
    tftlcd_font_puts(12, 206, "KZR-320 \xC2\xB7 23 \xC2\xB0" "C \xC2\xB7 fans on", DARK_BLUE, -1);

    delay_ms(1000);
    tft32_idle();
}
