/// @file
/// The Unicode text path: draws UTF-8 or UTF-16 text (or text prepared at build time) with the
/// Persian engine's pen and attributes in a text font (unicode/font.h), with full Arabic-script joining, the
/// lam-alef ligatures, the Unicode bidirectional algorithm, line breaking and alignment in a
/// box. It sits beside the single-byte path (unicode2ascii + tftlcd_putsf_mix), which keeps
/// its own behaviour.
///
/// How a text is drawn:
/// - It is split into paragraphs at LF, CR, CR LF, U+001C-U+001E, U+0085 and U+2029; a
///   paragraph longer than kMaxParagraph code points is read in pieces of at most that many,
///   each cut after its last space if it has one, all at the direction of the whole
///   paragraph; a piece's last line is laid out again at the start of the next piece, so its
///   lines break as the whole paragraph's would. Each piece is resolved and shaped on its
///   own: embeddings, isolates and brackets end at a piece, a neutral at a piece's start
///   takes the paragraph's direction, and a word broken by the line's width at a piece's
///   start does not join across that break. A line longer than a piece breaks at the piece.
/// - Each paragraph is resolved by the bidirectional algorithm (unicode/bidi.h) with the
///   given or detected direction, shaped in logical order within its direction runs
///   (unicode/shaping.h: an LRM or an embedding inside a word separates its letters; under a
///   left-to-right override the letters join as they are drawn, left to right), then broken
///   into lines: after a run of spaces (U+0020, tab, the breaking spaces U+1680,
///   U+2000-U+2006, U+2008-U+200A, U+205F, U+3000) or after U+200B ZERO WIDTH SPACE, never
///   inside a word or at a ZWNJ; U+2028 ends a line. A word wider than the line is broken
///   after the last glyph that fits (at least one glyph per line). Spaces at a line break
///   hang past the line's end and are not drawn.
/// - Each line is reordered, characters at odd levels are mirrored, and it is drawn right
///   aligned in the box for a right-to-left paragraph, left aligned for a left-to-right one
///   (unless TextOptions::align says otherwise),
///   glyph by glyph in the font (TextOptions::font, else the one set_text_font selected, by
///   default kNotoSans16): size, font_color and highlight as for tftlcd_putsf_mix, and with
///   the 12x16 tables effect and italic too (fa_num is not read: the text says which digits
///   it has). A character with no glyph draws the missing-glyph box.
/// - Combining marks (harakat, superscript alef, hamza above/below) are drawn over or under
///   the letter they follow, centred on it (in a bitmap font at the letter's own height),
///   without advancing the pen and without painting the highlight (which would hide the
///   letter); a mark with no glyph is left out, as is a mark with no letter before it on the
///   line.
/// - Lines are the font's line height x size pixels high (16 rows in the 12x16 tables, 25 in
///   kNotoSans16), from the box's top; a line that would not fit wholly in the box is not
///   drawn, and drawing stops there.
/// - Memory: one static work area for a paragraph and the state of the call, with the
///   bidirectional algorithm's under 4 KB of .bss, zero at load (the image checks measure it
///   from each image's map), and a few hundred bytes of stack: measured on the emulated boards, the
///   paragraph example's whole run peaks at 348 bytes on the LPC17xx and 332 on the SAM7X, and
///   the tour's at 376 and 368, within three quarters of the LPC17xx's default 512-byte main
///   stack.
#pragma once

#include <stdint.h>

#include "unicode/bidi.h"
#include "unicode/font.h"
#include "unicode/glyph_map.h"
#include "unicode/prepared.h"
#include "unicode/shaping.h"

namespace unicode {

/// A rectangle of the screen in pixels: left column, top row, width and height.
struct TextBox {
    /// @{
    /// Left column, top row, width and height, in screen pixels.
    int x, y, width, height;
    /// @}
};

/// The largest glyph scale of the Unicode text path.
inline constexpr int kMaxTextSize = 16;

/// Where a line lies in its box: natural (right for a right-to-left paragraph, left for a
/// left-to-right one), left, centre or right.
enum class Align : uint8_t { natural, left, centre, right };

/// How a text is drawn: its size, box, direction, font and alignment.
struct TextOptions {
    int size = 1;                 ///< glyph scale 1 to kMaxTextSize; any other value draws nothing
    const TextBox* box = nullptr;  ///< nullptr: the pen's line to the left screen edge, down to the bottom
    /// The paragraph direction: automatic takes it from the first strong character (isolates
    /// skipped); left_to_right or right_to_left force it, for a text whose first strong
    /// character does not say it, such as a Persian message that starts with a Latin
    /// placeholder ("%s عددی بدون علامت نیست" is right to left only when forced).
    Direction direction = Direction::automatic;
    const TextFont* font = nullptr;  ///< nullptr: the selected font (set_text_font; kNotoSans16 unless set)
    /// Where each line lies in the box: natural is the right end for a right-to-left
    /// paragraph and the left end for a left-to-right one.
    Align align = Align::natural;
};

/// Draws UTF-8 text[0, length) (bad sequences draw U+FFFD's glyph, the box; nothing past
/// `length` is read). Returns the number of code units laid out: `length` when the whole text
/// fitted in the box, else the offset of the first character not drawn. Afterwards x_font is
/// x_base and y_font the top of the line below the text, so successive calls stack up.
/// The default box is x 0, y y_font, width 318 - x_base (the pen's line start to column 0),
/// height 240 - y_font (on a portrait screen, driver/orientation.h: 238 - x_base, 320 - y_font). Not reentrant: one static work area of a paragraph's size.
int draw_utf8(const char* text, int length, const TextOptions& options = {});
/// The same for UTF-16 code units (an unpaired surrogate draws U+FFFD's glyph).
int draw_utf16(const char16_t* text, int length, const TextOptions& options = {});
/// The same for logical glyph text made by prepared_text (unicode/prepared.h) or prepare_utf8.
int draw_glyph_text(const GlyphChar* text, int count, const TextOptions& options = {});

/// Where the layout put one character, for tools that explain a drawing.
struct PlacedChar {
    int offset;               ///< position in the input, in code units
    GlyphChar shaped;         ///< code point, joining form and kind chosen by shaping
    char32_t glyph;           ///< code point whose glyph is drawn (ligature, mirror); 0: nothing drawn
    bool missing;             ///< no glyph for it: the missing-glyph box is drawn
    uint8_t level;            ///< resolved bidirectional level
    uint8_t paragraph_level;  ///< 0 left to right, 1 right to left
    int line;                 ///< line number in this call, from 0
    int visual_index;         ///< position on its line counted from the left; -1: not on the line
                              /// (spaces hanging at a break, line and paragraph ends)
    /// @{
    /// x_font and y_font its glyph is drawn at.
    int pen_x, pen_y;
    /// @}
    int advance;              ///< pixels the pen moves for it
};
/// Called for each character laid out, with the caller's `context`.
using PlacedCharVisitor = void (*)(const PlacedChar& placed, void* context);

/// Lays out like draw_utf8 / draw_glyph_text without drawing or moving the pen, and calls
/// `visit` (if not nullptr) once for every character laid out: line by line, each line's
/// characters in visual order from the left, then the ones not on it. Same return value.
int layout_utf8(const char* text, int length, const TextOptions& options, PlacedCharVisitor visit, void* context);
/// layout_utf8 for logical glyph text (prepared_text, prepare_utf8).
int layout_glyph_text(const GlyphChar* text, int count, const TextOptions& options, PlacedCharVisitor visit,
                      void* context);

}  // namespace unicode
