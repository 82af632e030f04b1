// What the tour's Unicode groups draw: the texts, their boxes and fonts, laid out for the
// default font's 25-row lines (50 at size 2) on the 320 x 240 screen. Shared with the tests,
// which hold every box to what it is meant to show of its text.
#pragma once

#include "types.h"
#include "unicode/text.h"

namespace tour {

// What a box shows of its text.
enum class Fit : u8 {
    whole,    // every character, every line inside the box and the screen
    nothing,  // the box is lower than one line: no character is laid out
    cut,      // laid out whole, but part of it lies past the edge of the screen
};

// The Unicode text path: UTF-8 in boxes, each case a paragraph kind the path must handle.
struct UnicodeCase {
    const char* text;  // UTF-8, ended by a zero (the length is what the call reads)
    unicode::TextBox box;
    int size;
    unicode::Direction direction;
    int color;
    Fit fit;
};
inline constexpr UnicodeCase kUnicodeTexts[] = {
    // Persian with a Latin name and both kinds of digits, kept left to right inside it.
    {"سلام KZR-320 و ۱۲ بار 2026", {0, 0, 320, 25}, 1, unicode::Direction::automatic, BLACK, Fit::whole},
    // Zero-width non-joiners: the letters on either side stay unjoined.
    {"کتاب‌ها را می‌خوانم", {0, 25, 320, 25}, 1, unicode::Direction::automatic, DARK_BLUE, Fit::whole},
    // Lam-alef ligatures, isolated and joined to a letter before them.
    {"لا سلام کلاس", {0, 50, 190, 50}, 2, unicode::Direction::automatic, BROWN, Fit::whole},
    // Harakat over and under their letters, a shadda among them.
    {"مُحَمَّد", {190, 50, 130, 50}, 2, unicode::Direction::automatic, BLACK, Fit::whole},
    // Latin first: a left-to-right paragraph, left aligned, with a Persian word inside.
    {"Tour (سلام) 3 > 2", {0, 100, 320, 25}, 1, unicode::Direction::automatic, RED, Fit::whole},
    // Persian under a forced left-to-right direction: left aligned.
    {"سلام دنیا", {0, 125, 160, 25}, 1, unicode::Direction::left_to_right, GREEN, Fit::whole},
    // Bad sequences: a lone continuation byte, an overlong form, a truncated sequence at
    // the end; each draws the replacement character's glyph.
    {"ok \x80 \xC0\xAF a\xE2\x82", {160, 125, 160, 25}, 1, unicode::Direction::automatic, MAGENTA, Fit::whole},
    // What a Persian interface writes beside its words: the multiplication sign, the Arabic
    // comma, percent and decimal separator, guillemets, the rial sign, the question mark.
    {"نمایه ۶×۴، ۲۵٪ از «۰٫۵» ﷼ است؟", {0, 150, 320, 25}, 1, unicode::Direction::automatic, DARK_BLUE, Fit::whole},
    // A box one row lower than a line: nothing is drawn.
    {"هیچ", {0, 175, 160, 24}, 1, unicode::Direction::automatic, RED, Fit::nothing},
    // A box reaching past the right edge of the screen (the text right aligned in it, so cut)
    // and one reaching past the bottom (its line cut after row 239).
    {"راست", {250, 175, 80, 25}, 1, unicode::Direction::right_to_left, BLACK, Fit::cut},
    {"پایین", {100, 225, 100, 40}, 1, unicode::Direction::automatic, BLACK, Fit::cut},
};

// A paragraph in two boxes side by side, read right to left as columns: the narrow one
// first, then the second from where the first stopped; together they hold it whole.
inline constexpr char kLongParagraph[] =
    "دمای کنونی ۲۳ درجه است، ولی فن‌ها هنوز روشن‌اند. آیا دستگاه KZR-320 را (برای ۵ دقیقه) خاموش کنم؟";
inline constexpr unicode::TextBox kNarrow = {210, 0, 110, 75};
inline constexpr unicode::TextBox kRest = {0, 0, 200, 75};
// The rows the group clears first: the boxes and the two size-2 lines under them.
inline constexpr int kWrappingClearedRows = 100;
// Then two lines at the pen's own line (no box), from this pen: the calls stack up, the
// second line ending on the screen's last row.
inline constexpr int kPenLineX = 10;
inline constexpr int kPenLineY = 190;
inline constexpr const char* kPenLines[] = {"خط اول", "خط دوم"};

// The attributes group: UTF-16 (an unpaired surrogate among the units), text prepared when
// the image is built, and the attributes the path shares with the single-byte one: highlight
// (under 1-bit ink; blended with the anti-aliased font's edges, which are left out without
// it), size, and effect and italic, which the bitmap fonts do not apply. The 12x16 tables
// draw their effects through the Unicode path in examples/hello; the single-byte path's are
// the other tour image's.
inline constexpr char16_t kUtf16Text[] = u"سلام \xD800 دنیا ۱۴۰۳";
inline constexpr auto& kPreparedTitle = unicode::prepared_text<u8"به نام خدا">;
inline constexpr char kSmoothText[] = "به نام خدا — KZR-320";

enum class Input : u8 { utf16, prepared, utf8 };
struct AttributeCase {
    Input input;       // kUtf16Text, kPreparedTitle or `utf8`
    const char* utf8;  // UTF-8 ended by a zero, for Input::utf8
    unicode::TextBox box;
    const unicode::TextFont* font;  // nullptr: the default
    int size;
    int effect;
    bool italic;
    bool highlight;  // in yellow
    Fit fit;
};
inline constexpr AttributeCase kAttributeCases[] = {
    {Input::utf16, nullptr, {0, 0, 320, 50}, nullptr, 2, 0, false, false, Fit::whole},
    {Input::prepared, nullptr, {0, 50, 320, 38}, &unicode::kNotoSans24, 1, 0, false, false, Fit::whole},
    {Input::prepared, nullptr, {0, 88, 160, 25}, nullptr, 1, 0, false, true, Fit::whole},
    // Effect 2 and italic on: drawn as without them.
    {Input::prepared, nullptr, {160, 88, 160, 25}, nullptr, 1, 2, true, false, Fit::whole},
    {Input::utf8, kSmoothText, {0, 113, 320, 25}, &unicode::kNotoSans16Smooth, 1, 0, false, true, Fit::whole},
    {Input::utf8, kSmoothText, {0, 138, 320, 25}, &unicode::kNotoSans16Smooth, 1, 0, false, false, Fit::whole},
    // A size outside 1-16: nothing.
    {Input::prepared, nullptr, {0, 163, 160, 25}, nullptr, 0, 0, false, false, Fit::nothing},
    // Large, past the bottom: the glyph is cut.
    {Input::utf8, "لا", {160, 165, 160, 130}, nullptr, 5, 0, false, false, Fit::cut},
};
// The group clears the whole screen first: the large glyph, cut by the bottom edge, would
// otherwise draw over the previous groups' lines below row 175.
inline constexpr int kAttributesClearedRows = 240;

}  // namespace tour
