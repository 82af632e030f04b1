// The tour's groups: each a table of cases, the edge cases among them (reversed ranges,
// points off the screen, empty sizes, read-back), then a pause that makes it a scene.
// Each group draws over the screen the one before it left: full-screen operations are few
// (the clears, the test pattern, the frame), since the emulated runs pay for every pixel.
#include "tour/tour.h"

#include "lcd.h"
#include "board/traits.h"
#include "driver/text_colors.h"
#include "tour/pictures.h"
#include "tour/unicode_groups.h"
#include "unicode/text.h"

namespace {

constexpr unsigned long kScenePause = 100;

// A small picture for the pixel-by-pixel writer: 40 x 20 from (10, 5), so rows 5..19 of
// columns 10..39 are drawn; the writer reads up to row 14 of the 240-word stride.
constexpr auto kSmallPicture = tour::make_picture<15>(40, 20, 7);
// The frame writer always sends a whole GRAM: the one full-size array of the tour.
constexpr auto kFrame = tour::make_picture<320>(240, 320, 3);
constexpr auto kBitmap = tour::make_bitmap<12, 10>(1);

unsigned char* bitmap_bytes() {
    // The block writers take byte pointers to 2-byte-aligned pixel arrays and only read them.
    return const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(kBitmap.w));
}

struct FillCase {
    u8 xsta;
    u16 ysta;
    u8 xend;
    u16 yend;
    u16 color;
};
constexpr FillCase kFills[] = {
    {10, 10, 60, 40, RED},      // ordinary
    {100, 80, 70, 50, GREEN},   // reversed on both axes
    {120, 120, 120, 120, BLUE}, // one pixel
    {200, 300, 239, 400, YELLOW},  // running off the bottom
    {230, 5, 255, 20, CYAN},    // running off the right
};

struct LineCase {
    int x0, y0, x1, y1;
    int color;
};
constexpr LineCase kLines[] = {
    {0, 0, 239, 319, RED},     {239, 0, 0, 319, GREEN},  {10, 160, 230, 160, BLUE}, {120, 10, 120, 310, YELLOW},
    {200, 50, 20, 80, CYAN},   {50, 50, 50, 50, WHITE},  {-20, 100, 260, 120, MAGENTA}, {100, 330, 110, 300, BROWN},
};

struct AngledCase {
    int x0, y0, d, l, alpha;
    int color;
};
// Angles in degrees all round, with a start offset d and length l; the last runs off-screen.
constexpr AngledCase kAngled[] = {
    {120, 160, 0, 100, 0, RED},    {120, 160, 10, 90, 30, GREEN},  {120, 160, 5, 80, 45, BLUE},
    {120, 160, 0, 100, 90, YELLOW}, {120, 160, 20, 70, 135, CYAN}, {120, 160, 0, 100, 180, MAGENTA},
    {120, 160, 0, 60, 225, WHITE},  {120, 160, 0, 100, 270, BROWN}, {120, 160, 30, 40, 359, GRAY},
    {120, 160, 0, 90, -60, LIGHT_RED},   {120, 160, 0, 0, 10, WHITE},   {200, 300, 0, 200, 60, GOLD},
};

struct ShapeCase {
    int x0, y0, x1, y1;  // or centre and radii
    int extra;           // the round rectangle's radius
    char fill;
    int color;
};
constexpr ShapeCase kRectangles[] = {
    {10, 10, 100, 60, 0, 0, RED}, {110, 70, 20, 20, 0, 1, GREEN}, {150, 10, 150, 10, 0, 1, BLUE},
    {200, 280, 260, 340, 0, 1, YELLOW}};
constexpr ShapeCase kRoundRectangles[] = {
    {10, 100, 110, 160, 15, 0, CYAN}, {120, 100, 230, 170, 30, 1, MAGENTA}, {60, 180, 80, 190, 0, 1, WHITE}};
constexpr ShapeCase kCircles[] = {
    {60, 240, 30, 0, 0, 1, BROWN}, {150, 240, 25, 0, 0, 0, WHITE}, {200, 200, 0, 0, 0, 1, RED},
    {230, 310, 20, 0, 0, 1, GREEN}};
constexpr ShapeCase kEllipses[] = {
    {60, 290, 40, 15, 0, 1, LIGHT_RED}, {160, 290, 10, 25, 0, 0, GOLD}, {20, 20, 0, 0, 0, 1, WHITE}};

struct TextCase {
    u8 x;
    u16 y;
    u8 size;
    u8 mode;
};

void scene() { delay_ms(kScenePause); }

// Every group is a function of its own, not inlined into tour_pass: the stack then holds
// one group's locals at a time, as an application's would, under the deepest calls.

[[gnu::noinline]] void fills() {
    LCD_Clear(BLACK);
    for (const FillCase& c : kFills) LCD_Fill(c.xsta, c.ysta, c.xend, c.yend, c.color);
    scene();
}

[[gnu::noinline]] void points_and_lines() {
    tftlcd_clear();
    POINT_COLOR = WHITE;
    for (u16 i = 0; i < 40; ++i) LCD_DrawPoint(static_cast<u16>(5 + i * 5), static_cast<u16>(5 + i));
    LCD_DrawPoint(239, 319);  // the last pixel
    LCD_DrawPoint(240, 10);   // off the right
    LCD_DrawPoint(10, 320);   // off the bottom
    LCD_DrawPoint1(20, 300, RED);
    LCD_DrawPoint1(300, 300, RED);
    tftlcd_write_pixel(30, 300, GREEN);
    tftlcd_write_pixel(1000, 300, GREEN);
    POINT_COLOR = YELLOW;
    LCD_DrawLine(0, 20, 239, 20);
    LCD_DrawLine(200, 40, 20, 200);  // reversed
    LCD_DrawLine(120, 50, 120, 50);  // a point
    LCD_DrawLine(100, 250, 300, 260);  // off the right
    for (const LineCase& c : kLines) tftlcd_draw_line(c.x0, c.y0, c.x1, c.y1, c.color);
    scene();
}

[[gnu::noinline]] void angled_lines() {
    for (const AngledCase& c : kAngled) tftlcd_draw_line2(c.x0, c.y0, c.d, c.l, c.alpha, c.color);
    scene();
}

[[gnu::noinline]] void shapes() {
    for (const ShapeCase& c : kRectangles) tftlcd_draw_rectangle(c.x0, c.y0, c.x1, c.y1, c.fill, c.color);
    for (const ShapeCase& c : kRoundRectangles)
        tftlcd_draw_round_rectangle(c.x0, c.y0, c.x1, c.y1, c.extra, c.fill, c.color);
    for (const ShapeCase& c : kCircles) tftlcd_draw_circle(c.x0, c.y0, c.x1, c.fill, c.color);
    for (const ShapeCase& c : kEllipses) tftlcd_draw_elliptic(c.x0, c.y0, c.x1, c.y1, c.fill, c.color);
    scene();
}

[[gnu::noinline]] void outlines() {
    POINT_COLOR = WHITE;
    LCD_DrawRectangle(10, 10, 100, 100);
    LCD_DrawRectangle(200, 150, 120, 110);  // reversed
    LCD_DrawRectangle(50, 200, 50, 200);    // a point
    LCD_DrawRectangle(180, 250, 239, 330);  // off the bottom
    POINT_COLOR = YELLOW;
    Draw_Circle(60, 160, 40);
    Draw_Circle(180, 60, 0);
    Draw_Circle(230, 300, 30);  // partly off the screen
    Draw_Circle(5, 5, 20);      // off the top left
    scene();
}

[[gnu::noinline]] void bitmaps_and_bars() {
    LCD_Bitmap(10, 10, 12, 10, bitmap_bytes());
    LCD_Bmp(40, 10, 12, 10, bitmap_bytes());
    LCD_Bitmap(70, 10, 10, 12, bitmap_bytes());  // the same pixels as 10 wide
    LCD_Bitmap(100, 10, 0, 10, bitmap_bytes());  // no column
    LCD_Bmp(100, 30, 12, 0, bitmap_bytes());     // no row
    LCD_SetTextColor(GREEN);
    LCD_SetBackColor(SILVER);
    constexpr unsigned kBars[] = {0, 256, 512, 1000, 1024};
    unsigned line = 40;
    for (unsigned value : kBars) {
        LCD_Bargraph(line, 20, 100, 10, value);
        line += 30;
    }
    LCD_Bargraph(10, 200, 0, 10, 512);  // no column
    scene();
}

[[gnu::noinline]] void small_picture() {
    LCD_write_pic(10, 5, kSmallPicture.w);
    LCD_write_pic(39, 19, kSmallPicture.w);  // one pixel: the header's corner
    LCD_write_pic(50, 30, kSmallPicture.w);  // beyond the header's size: nothing
    scene();
}

[[gnu::noinline]] void test_pattern() {
    tftlcd_pattern();
    scene();
}

[[gnu::noinline]] void full_screen_picture() {
    LCD_write_pic_fast(0, 0, kFrame.w);
    scene();
}

[[gnu::noinline]] void read_back() {
    // Pixels of known colours, read back to back, and their values drawn as a row of
    // blocks: what the screen shows is what the reads returned.
    constexpr int kColours[] = {RED, GREEN, BLUE, WHITE, YELLOW, CYAN, MAGENTA, 0x1234, 0x8001};
    constexpr int kCount = sizeof kColours / sizeof kColours[0];
    for (int i = 0; i < kCount; ++i) tftlcd_write_pixel(static_cast<unsigned>(10 + i), 10, kColours[i]);
    int read[kCount + 2];
    for (int i = 0; i < kCount; ++i) read[i] = tftlcd_read_pixel(10 + i, 10);
    read[kCount] = tftlcd_read_pixel(239, 319);  // the last pixel, black
    read[kCount + 1] = tftlcd_read_pixel(10, 10);  // the first again, after the others
    for (int i = 0; i < kCount + 2; ++i) {
        const u8 x = static_cast<u8>(10 + i * 20);
        LCD_Fill(x, 40, static_cast<u8>(x + 15), 80, static_cast<u16>(read[i]));
    }
    // The frame of the previous scene's kind, read across a row.
    for (int i = 0; i < 8; ++i) {
        LCD_Fill(static_cast<u8>(i * 30), 100, static_cast<u8>(i * 30 + 25), 120,
                 static_cast<u16>(tftlcd_read_pixel(10, 10 + i)));
    }
    scene();
}

[[gnu::noinline]] void small_text() {
    tftlcd_fill(WHITE);
    POINT_COLOR = BLACK;
    BACK_COLOR = LIGHT_BLUE;
    constexpr TextCase kChars[] = {{0, 0, 12, 0}, {10, 0, 12, 1}, {30, 0, 16, 0}, {50, 0, 16, 1}, {232, 310, 16, 0}};
    u8 c = 'A';
    for (const TextCase& t : kChars) LCD_ShowChar(t.x, t.y, c++, t.size, t.mode);
    LCD_ShowString(0, 30, reinterpret_cast<const u8*>("Tour of tft32: 0123456789 !?"));
    LCD_ShowString(200, 60, reinterpret_cast<const u8*>("wraps at the edge"));
    LCD_ShowNum(0, 100, 4294967295u, 10, 16);
    LCD_ShowNum(0, 120, 42, 5, 12);
    LCD_ShowNum(0, 140, 0, 1, 16);
    LCD_Show2Num(120, 100, 7, 3, 16, 0);
    LCD_Show2Num(120, 120, 65535, 5, 12, 1);
    scene();
}

[[gnu::noinline]] void grid_text() {
    LCD_SetTextColor(WHITE);
    LCD_SetBackColor(DARK_BLUE);
    LCD_DisplayString(0, 0, const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("Grid text")));
    LCD_DisplayChar(1, 0, '@');
    LCD_DisplayChar(1, 19, '~');
    LCD_DisplayChar(2, 3, 0x7F);  // outside the font: a blank cell
    LCD_DisplayString(3, 10, const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("longer than the line")));
    LCD_SetTextColor(YELLOW);
    LCD_DisplayString(5, 0, const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("cleared")));
    LCD_ClearLn(5);
    LCD_DisplayString(6, 0, const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>("line 6")));
    scene();
}

[[gnu::noinline]] void console_and_buttons() {
    tftlcd_gotoxy(0, 0);
    tftlcd_putsf("Console: line one\nand two", WHITE, BLACK, 0);
    tftlcd_gotoxy(2, 3);
    tftlcd_putchar('X', RED, YELLOW, 0);
    tftlcd_putchar('Y', RED, YELLOW, 1);  // transparent background
    tftlcd_gotoxy(28, 4);
    tftlcd_putsf("wraps", GREEN, BLACK, 0);
    tftlcd_gotoxy(100, 100);  // outside the grid
    tftlcd_putsf("!", CYAN, BLACK, 0);
    char text[] = "mutable";
    tftlcd_gotoxy(0, 8);
    tftlcd_puts(text, BROWN, DARK_BLUE, 0);
    char ok[] = "OK";
    char cancel[] = "Cancel";
    char empty[] = "";
    tftlcd_draw_button(10, 200, 100, 240, WHITE, ok);
    tftlcd_draw_button(120, 200, 230, 240, YELLOW, cancel);
    tftlcd_draw_button(10, 260, 40, 270, RED, empty);
    scene();
}

// Persian text as UTF-16 (the conversion reads it low byte first) with Latin and digits.
const char16_t kPersian[] = u"سلام KZR ۱۲ 2026";
const char16_t kWord[] = u"کتاب";
char converted[64];

const unsigned char* convert(const char16_t* utf16) {
    unicode2ascii(const_cast<char*>(reinterpret_cast<const char*>(utf16)), converted);
    return reinterpret_cast<const unsigned char*>(converted);
}

[[gnu::noinline]] void persian_effects() {
    tftlcd_set_font_color(DARK_BLUE);
    tftlcd_text_highlight_off();
    tftlcd_italic_off();
    tftlcd_en_num();
    for (int ef = 0; ef <= 5; ++ef) {
        tftlcd_font_effect(ef);
        tftlcd_goto_xy(0, ef * 36);
        tftlcd_putsf_mix(convert(kWord), 1 + ef % 3);
    }
    tftlcd_font_effect(1);
    tftlcd_goto_xy(0, 220);
    tftlcd_putsf_mix(convert(kPersian), 2);
    tftlcd_goto_xy(120, 280);
    tftlcd_put_char(static_cast<char>(convert(kWord)[0]));
    tftlcd_put_bold_char(static_cast<char>(convert(kWord)[0]), 2);
    scene();
}

[[gnu::noinline]] void persian_attributes() {
    tftlcd_set_font_color(BLACK);
    tftlcd_font_effect(1);
    tftlcd_italic_on();
    tftlcd_goto_xy(0, 0);
    tftlcd_putsf_mix(convert(kPersian), 2);
    tftlcd_italic_off();
    tftlcd_text_highlight_color(YELLOW);
    tftlcd_text_highlight_on();
    tftlcd_goto_xy(0, 60);
    tftlcd_putsf_mix(convert(kPersian), 2);
    tftlcd_text_highlight_off();
    tftlcd_fa_num();
    tftlcd_goto_xy(0, 120);
    tftlcd_putsf_mix(reinterpret_cast<const unsigned char*>("0123456789"), 2);
    tftlcd_en_num();
    tftlcd_goto_xy(0, 180);
    tftlcd_putsf_mix(reinterpret_cast<const unsigned char*>("0123456789"), 2);
    tftlcd_goto_xy(300, 300);  // the pen near the end of the screen
    tftlcd_putsf_mix(convert(kWord), 3);
    scene();
}

int text_length(const char* text) {
    int length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// Whitens the screen's top `rows` rows (the GRAM's columns count the screen's rows from the bottom).
void clear_top_rows(int rows) {
    LCD_Fill(static_cast<u8>(HEIGHT - rows), 0, HEIGHT - 1, WIDTH - 1, WHITE);
}

// The Unicode groups draw in the default font (its 25-row lines) unless a case names another.
[[gnu::noinline]] void unicode_texts() {
    tftlcd_fill(WHITE);
    tftlcd_font_effect(0);
    tftlcd_italic_off();
    tftlcd_text_highlight_off();
    for (const tour::UnicodeCase& c : tour::kUnicodeTexts) {
        tftlcd_set_font_color(c.color);
        unicode::TextOptions options;
        options.size = c.size;
        options.box = &c.box;
        options.direction = c.direction;
        unicode::draw_utf8(c.text, text_length(c.text), options);
    }
    scene();
}

// The paragraph in the narrow box, what did not fit (the return value says where it stopped)
// in the second box, then the pen's own line twice. The boxes' rows are cleared first; the
// pen's lines draw over the previous group's screen: text is transparent, so both show.
[[gnu::noinline]] void unicode_wrapping() {
    clear_top_rows(tour::kWrappingClearedRows);
    tftlcd_set_font_color(BLACK);
    tftlcd_font_effect(0);
    unicode::TextOptions options;
    options.box = &tour::kNarrow;
    const int length = text_length(tour::kLongParagraph);
    const int drawn = unicode::draw_utf8(tour::kLongParagraph, length, options);
    options.box = &tour::kRest;
    unicode::draw_utf8(tour::kLongParagraph + drawn, length - drawn, options);
    tftlcd_goto_xy(tour::kPenLineX, tour::kPenLineY);
    for (const char* line : tour::kPenLines) unicode::draw_utf8(line, text_length(line));
    scene();
}

// Each attribute case in its input, font, size, effect, italic and highlight.
[[gnu::noinline]] void unicode_utf16_and_attributes() {
    clear_top_rows(tour::kAttributesClearedRows);
    tftlcd_set_font_color(DARK_BLUE);
    tftlcd_text_highlight_color(YELLOW);
    for (const tour::AttributeCase& c : tour::kAttributeCases) {
        tftlcd_font_effect(c.effect);
        if (c.italic)
            tftlcd_italic_on();
        else
            tftlcd_italic_off();
        if (c.highlight)
            tftlcd_text_highlight_on();
        else
            tftlcd_text_highlight_off();
        unicode::TextOptions options;
        options.box = &c.box;
        options.font = c.font;
        options.size = c.size;
        switch (c.input) {
            case tour::Input::utf16:
                unicode::draw_utf16(tour::kUtf16Text, static_cast<int>(sizeof tour::kUtf16Text / sizeof tour::kUtf16Text[0]) - 1,
                                    options);
                break;
            case tour::Input::prepared:
                unicode::draw_glyph_text(tour::kPreparedTitle.data(), tour::kPreparedTitle.size(), options);
                break;
            case tour::Input::utf8:
                unicode::draw_utf8(c.utf8, text_length(c.utf8), options);
                break;
        }
    }
    tftlcd_font_effect(0);
    tftlcd_italic_off();
    tftlcd_text_highlight_off();
    scene();
}

}  // namespace

extern "C" void tour_pass(void) {
    fills();
    points_and_lines();
    angled_lines();
    shapes();
    outlines();
    bitmaps_and_bars();
    small_picture();
    test_pattern();
    full_screen_picture();
    read_back();
    small_text();
    grid_text();
    console_and_buttons();
    persian_effects();
    persian_attributes();
}

extern "C" void tour_unicode_pass(void) {
    unicode_texts();
    unicode_wrapping();
    unicode_utf16_and_attributes();
}
