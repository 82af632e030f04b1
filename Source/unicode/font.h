/// @file
/// The fonts of the Unicode text path: what the path asks of a font (the advance of a
/// character in a joining form, its glyph drawn at the pen, its marks placed over or under
/// it), the fonts that come with the firmware, and the call that selects one.
///
/// Two kinds of font answer these calls:
/// - a proportional bitmap font made by `tft32 font` (fonts/bitmap_font.h), wrapped by
///   text_font(table): per-glyph advance and bearings, lines of the table's ascent + descent
///   rows, ink at 1 bit a pixel or anti-aliased at 2 or 4; an anti-aliased glyph is blended
///   against the background when one is painted (highlight on) and drawn where its ink is at
///   least half strength otherwise. A letter's joining form is the font's presentation-form
///   glyph for it; a form the font lacks falls back to the final or isolated one. Marks are
///   centred over (or under) their letter's ink, one pixel row clear of it, each further mark
///   over the one before. size scales every pixel to a size x size block; effect and italic
///   are not applied (the 12x16 tables have them);
/// - the 12x16 tables (kTables12x16): font12x16 and its second table, 16-row lines, with
///   every effect, italic and highlight of the Persian rasteriser, as before.
///
/// Only the fonts an image names are linked, and the default (kNotoSans16, about 19.5 KB of
/// flash) unless the image replaces it (default_text_font).
#pragma once

#include <stdint.h>

#include "fonts/bitmap_font.h"
#include "unicode/glyph_map.h"
#include "unicode/shaping.h"

namespace unicode {

struct TextFont;

/// Which of an anti-aliased glyph's pixels a drawing writes. Over a painted background a line
/// is drawn in two layers, first every glyph's faint edges, then every glyph's pixels of at
/// least half ink, so that the edge of one glyph never covers the stroke of the glyph it
/// joins (there is no frame buffer to blend the two in).
enum class InkLayer : uint8_t { all, faint, strong };

/// The colours of one glyph: ink, and the background painted under it when `background`.
struct GlyphPaint {
    int ink;          ///< RGB565
    int paper;        ///< RGB565, painted only when `background`
    bool background;  ///< paint the glyph's cell in `paper` first
    InkLayer layer = InkLayer::all;  ///< which of an anti-aliased glyph's pixels are drawn
};

/// One glyph to draw: the character in its joining form at `size`, the pen in x_font terms
/// (columns counted leftwards from screen column 317; a glyph of advance a at size s covers
/// columns 317 - pen_x - a*s + 1 to 317 - pen_x), `y` the top row of its line, and its paint.
/// Passed by reference, so that the calls under every glyph of a line take little stack.
struct GlyphAt {
    char32_t cp;       ///< the character
    Form form;         ///< its joining form
    int size;          ///< the scale, 1 to kMaxTextSize
    int pen_x;         ///< the pen, in pixels leftwards from screen column 317
    int y;             ///< the top row of its line
    GlyphPaint paint;  ///< its colours
};

/// The calls a font answers.
struct FontOps {
    /// The unscaled advance of `cp` drawn in `form` (0 for a mark); `missing` is set when the
    /// font has no glyph for it (the missing-glyph box is drawn, at the advance returned).
    int (*advance)(const TextFont& font, char32_t cp, Form form, bool& missing);
    /// Draws the glyph (or the box).
    void (*draw)(const TextFont& font, const GlyphAt& glyph);
    /// Draws the `count` marks (GlyphChars of kind mark) that follow `base`, over or under
    /// it; a mark the font lacks is left out.
    void (*draw_marks)(const TextFont& font, const GlyphAt& base, const GlyphChar* marks, int count);
    /// Paints a glyph cell's background (its advance by the line, in the paint's paper) before
    /// any ink of the line is drawn, so that ink reaching into a neighbour's cell stays;
    /// nullptr: draw paints it.
    void (*paint_cell)(const TextFont& font, const GlyphAt& glyph, int advance);
};

/// A font of the Unicode text path: its operations and, for a bitmap font, its table.
struct TextFont {
    const FontOps* ops;  ///< how the font measures and draws
    const fonts::BitmapFont* bitmap;  ///< the table of a bitmap font; nullptr for the 12x16 tables
    uint8_t fixed_line_height;        ///< the rows of a line when there is no table

    /// Unscaled rows of a line.
    int line_height() const { return bitmap != nullptr ? bitmap->ascent + bitmap->descent : fixed_line_height; }
};

/// The operations of every bitmap font (unicode/font_draw.cpp).
extern const FontOps kBitmapFontOps;

/// A bitmap font made by `tft32 font` as a font of the Unicode text path:
///   constexpr unicode::TextFont kMyFont = unicode::text_font(fonts::my_font);
constexpr TextFont text_font(const fonts::BitmapFont& table) {
    return {&kBitmapFontOps, &table, 0};
}

/// The fonts that come with the firmware: Noto Sans Arabic with Noto Sans for Latin, at 16
/// and 24 pixels per em, 1 bit a pixel or anti-aliased (Smooth, 4 bits), and the 12x16 tables.
/// @{
extern const TextFont kNotoSans16;
extern const TextFont kNotoSans16Smooth;
extern const TextFont kNotoSans24;
extern const TextFont kNotoSans24Smooth;
extern const TextFont kTables12x16;
/// @}

/// Selects the font the Unicode text path draws with when TextOptions::font is nullptr;
/// nullptr selects the default again (default_text_font()).
void set_text_font(const TextFont* font);
/// The default: kNotoSans16. The library's definition is weak: an image that defines this
/// function itself draws with its own default and links no table it does not name.
const TextFont& default_text_font();
/// The font it draws with when TextOptions::font is nullptr.
const TextFont& selected_text_font();

/// Draws UTF-8 text[0, length) left to right from screen column x, its line's top at row y,
/// one glyph for each code point with neither shaping nor reordering (Latin text: labels,
/// numbers), in `font` at `size`, in `color`, on `background` when it is 0 to 0xFFFF (each
/// glyph's cell painted), transparently when it is -1. Returns the column after the text.
int draw_font_text(int x, int y, const char* text, int length, const TextFont& font, int color, int background = -1,
                   int size = 1);

}  // namespace unicode

extern "C" {
/// Latin text in the Unicode path's selected font (set_text_font), the C way: zero-terminated
/// UTF-8 `text` left to right from screen column x, its line's top at row y, at size 1, in
/// `color`, on `background` (0 to 0xFFFF) or transparently (-1). Returns the column after it.
int tftlcd_font_puts(int x, int y, const char* text, int color, int background);
}
