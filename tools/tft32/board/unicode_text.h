// The two text paths as `tft32 text` uses them: drawing and explaining through the Unicode
// text path, and the warnings of what the single-byte path draws differently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "unicode/bidi.h"
namespace unicode {
struct TextFont;
}

namespace tft32::text {

// The names --font knows, with what each is.
struct NamedFont {
    const char* name;
    const unicode::TextFont* font;
    const char* what;
};
const std::vector<NamedFont>& named_fonts();

// The font --font names: one of named_fonts(), or a font file (.ttf, .otf, .bdf) rasterised
// by FreeType at `pixels` per em and `bpp` bits a pixel for the characters of `texts` (with
// the Arabic presentation forms, so that their letters join). nullptr, with `error`, when
// the name is unknown or the file gives no font. The font lives until the program ends.
const unicode::TextFont* font_named(const std::string& name_or_file, int pixels, int bpp, const std::vector<std::string>& texts,
                                    std::string& error);

// Draws UTF-8 `text` (valid: checked before) through the Unicode path at `size` from the pen
// (the pen's line to the left edge, lines stacked down), each paragraph in `direction`
// (automatic: from its first strong character), in `font` (nullptr: the default); with
// `explain`, prints every character's joining form, bidirectional level, line and place in
// the visual order, then each line's visual order. Returns how many of its bytes fit on the
// screen and were drawn.
int draw_unicode(const std::string& text, std::size_t text_number, int size, bool explain,
                 unicode::Direction direction = unicode::Direction::automatic,
                 const unicode::TextFont* font = nullptr);

// Warns (tft32::warn, so bounded) per character of `points` (of the text messages call
// `text_name`), what the single-byte path (unicode2ascii + tftlcd_putsf_mix) draws
// differently from what a reader expects. Returns the number of warnings.
int warn_single_byte_differences(const std::vector<std::uint32_t>& points, const std::string& text_name);

// What the single-byte path draws for the BMP code point `cp` on its own where that is not
// what the Unicode path draws for it, in words ("becomes byte 0x6A and is drawn as 'j'
// (U+006A)"); empty where both draw the same glyph, other than the missing-glyph box, or
// both break the line. Derived from the
// conversion (unicode2ascii), the single-byte layout's glyph for the byte it makes, and the
// Unicode path's layout of the same character, compared row by row.
std::string single_byte_difference(std::uint32_t cp);

// The UTF-8 bytes of one code point of the BMP (below U+10000).
std::string utf8_of(std::uint32_t cp);

}  // namespace tft32::text
