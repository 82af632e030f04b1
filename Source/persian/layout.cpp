// Right-to-left layout of mixed Persian and Latin single-byte text: Persian words are shaped
// through the joining table, measured and placed as a whole; Latin runs keep their
// left-to-right order and break at their last fitting space.
#include "persian/layout.h"

#include <stddef.h>

#include "driver/orientation.h"
#include "persian/glyphs.h"
#include "persian/layout_trace.h"
#include "types.h"

namespace {

using persian::GlyphForm;

constexpr u8 kSpace = 32;
constexpr u8 kCarriageReturn = 13;
constexpr u8 kLastLatinByte = 128;  // bytes above this are Persian
constexpr int kBufferEntries = 32;  // text_buffer: glyphs of one piece of a Persian word

// What a letter byte without a joining-table row is drawn as: an index with no glyph, so the
// rasteriser draws its substitute box (8 wide), and the layout measures it by the same rows.
constexpr u8 kNoGlyph = 0xFF;
static_assert(kNoGlyph >= persian::kGlyphCount, "must name no glyph of the font");

constexpr int kFirstRowCode = 188;
constexpr int kRowCount = sizeof FAmap / sizeof FAmap[0];
constexpr int kJoinsPrevious = 4;
constexpr int kJoinsNext = 5;

// Five Persian letters sit below 188 in the single-byte text; their joining rows are the ones
// of codes 188-192, whose own Windows-1256 characters are no letters.
constexpr u8 remap(u8 code) {
    switch (code) {
        case 152: return 188;  // keheh
        case 129: return 189;  // peh
        case 141: return 190;  // tcheh
        case 142: return 191;  // jeh
        case 144: return 192;  // gaf
        default: return code;
    }
}
static_assert(remap(152) == 188 && remap(129) == 189 && remap(141) == 190 && remap(142) == 191 &&
                  remap(144) == 192 && remap(200) == 200,
              "remapped letters");

// The joining-table row of a remapped code, or nullptr if it has none (below 188, above 237).
const unsigned char* famap_row(u8 code) {
    const int row = code - kFirstRowCode;
    return (row >= 0 && row < kRowCount) ? FAmap[row] : nullptr;
}

// Only the value 1 counts as set; a byte without a row joins nothing.
bool flag_set(u8 code, int column) {
    const unsigned char* row = famap_row(code);
    return row != nullptr && row[column] == 1;
}

struct Shaped {
    u8 glyph;
    u8 place;  // 0 isolated, 1 initial, 2 final, 3 medial
};

// The form of the Persian letter at text[pos], from the letter and its neighbours in the text
// (never from what was shaped before, so a word shaped in pieces still joins across them).
Shaped shape_at(const unsigned char* text, size_t pos) {
    const u8 letter = remap(text[pos]);
    const u8 pr_letter = pos == 0 ? kSpace : remap(text[pos - 1]);
    const u8 nt_letter = text[pos + 1] == 0 ? kSpace : remap(text[pos + 1]);
    const bool pr_CN = pr_letter > kLastLatinByte && flag_set(pr_letter, kJoinsNext);
    const bool nt_CP = nt_letter > kLastLatinByte && flag_set(nt_letter, kJoinsPrevious);
    const bool CP = flag_set(letter, kJoinsPrevious) && pr_CN;
    const bool CN = flag_set(letter, kJoinsNext) && nt_CP;
    const u8 place = static_cast<u8>(CN + 2 * CP);
    const unsigned char* row = famap_row(letter);
    return {row != nullptr ? row[place] : kNoGlyph, place};
}

#if defined(TFT32_HOST)
persian::GlyphTraceHook trace_hook = nullptr;
void* trace_context = nullptr;
#endif

// Draws one glyph at the pen; returns whether the rasteriser started a new line after it
// (the glyph took the pen past the left edge).
bool draw(u8 glyph, [[maybe_unused]] u8 source_byte, [[maybe_unused]] GlyphForm form, int size) {
#if defined(TFT32_HOST)
    if (trace_hook != nullptr) trace_hook({glyph, source_byte, form, x_font, y_font}, trace_context);
#endif
    const bool wraps = persian::passes_left_edge(x_font, size, persian::advance_width(persian::glyph_rows(glyph)),
                                                 screen::width());
    tftlcd_put_bold_char(static_cast<char>(glyph), size);
    return wraps;
}

void line_advance(int size) {
    // 64-bit: 16 x size must not overflow whatever the size.
    const int64_t line = 16 * static_cast<int64_t>(size);
    const int64_t next = y_font + line;
    x_font = x_base;
    // The new line must end by the bottom row, else text continues at the top.
    y_font = next > screen::height() - line ? 0 : static_cast<int>(next);
}

// The end of the piece of the Persian run starting at text[start]: at most kBufferEntries
// letters, the most the single-byte path measures and places as one word.
size_t persian_piece_end(const unsigned char* text, size_t start) {
    size_t pos = start;
    while (text[pos] > kLastLatinByte && pos - start < kBufferEntries) ++pos;
    return pos;
}

// Whether the piece text[start, end) measured at `size` fits before the pen reaches column
// 317 (in landscape). Out of line: its 64-bit sums stay out of the frames under which the glyphs are drawn.
[[gnu::noinline]] bool persian_piece_fits(const unsigned char* text, size_t start, size_t end, int size) {
    int64_t length = 0;  // 64-bit: size x width must not overflow whatever the size
    for (size_t pos = start; pos < end; ++pos)
        length += static_cast<int64_t>(size) * persian::measuring_width(persian::glyph_rows(shape_at(text, pos).glyph));
    return length < screen::pen_column() - static_cast<int64_t>(x_font);
}

// Shapes, measures and places the Persian run at text[pos]; returns the position after it.
// A run longer than kBufferEntries letters is placed in pieces of that many, each measured
// and moved to the next line on its own. Each letter's form is found again when it is drawn
// (shape_at reads only the text), so no glyph buffer lies on the stack under the drawing.
size_t persian_run(const unsigned char* text, size_t pos, int size) {
    while (text[pos] > kLastLatinByte) {
        const size_t start = pos;
        pos = persian_piece_end(text, start);
        if (!persian_piece_fits(text, start, pos, size)) line_advance(size);
        // First letter first: it lies rightmost and the word reads right to left.
        for (size_t at = start; at < pos; ++at) {
            const Shaped shaped = shape_at(text, at);
            draw(shaped.glyph, text[at], static_cast<GlyphForm>(shaped.place), size);
        }
    }
    return pos;
}

bool is_digit(u8 byte) { return byte >= '0' && byte <= '9'; }

// Control codes are no Latin text: in converted Persian they are the joiners and direction
// marks (ZWNJ, ZWJ, LRM and RLM become 0x0C-0x0F), and they stand next to the bytes that the
// hamza and its carriers become (0x21, 0x23-0x25). A word such as "تأ<ZWNJ>ثر" (0x23 0x0C
// before a letter) must keep those bytes in reading order, right to left like its letters.
bool is_control(u8 byte) { return byte < kSpace; }

enum class Take { no, yes, last };

// Whether text[pos] belongs to the Latin run that already holds `taken` bytes, and whether
// it is the run's last byte. A byte directly before a Persian byte ends the run as its last
// byte ("PDF" before a Persian suffix stays "PDF"); it stands alone when the run is empty, and
// is left to the main scan when it is a space (drawn between the Latin and the Persian word)
// or when it or the run's last byte is a control code.
Take take(const unsigned char* text, size_t pos, int64_t taken) {
    const u8 byte = text[pos];
    if (byte == 0 || byte == kCarriageReturn || byte > kLastLatinByte) return Take::no;
    if (text[pos + 1] <= kLastLatinByte) return Take::yes;
    if (taken == 0) return Take::last;
    if (byte == kSpace || is_control(byte) || is_control(text[pos - 1])) return Take::no;
    return Take::last;
}

// Whether the first word of the run at text[start] (up to its first space or the run's end)
// fits on a line of its own at `cell` pixels a byte. Stops counting once it does not.
bool first_word_fits_a_line(const unsigned char* text, size_t start, int64_t cell) {
    const int64_t line_room = screen::last_column() - static_cast<int64_t>(x_base);
    for (int64_t n = 0;; ++n) {
        const size_t pos = start + static_cast<size_t>(n);
        const Take t = take(text, pos, n);
        if (t == Take::no || text[pos] == kSpace) return true;
        if (cell * (n + 1) > line_room) return false;
        if (t == Take::last) return true;
    }
}

// How much of the Latin run at text[start] goes on this line: `kept` bytes are drawn, the scan
// goes on at `next`, and `breaks` says that the run did not fit (the line ends after it).
struct LatinExtent {
    size_t kept;
    size_t next;
    bool breaks;
};

// Out of line: its 64-bit arithmetic stays out of the frames under which the glyphs are drawn.
[[gnu::noinline]] LatinExtent latin_extent(const unsigned char* text, size_t start, int size, bool after_persian) {
    size_t pos = start;
    // 64-bit: the products must not overflow whatever the size.
    const int64_t room = screen::last_column() - static_cast<int64_t>(x_font);
    const int64_t cell = 8 * static_cast<int64_t>(size);
    const bool at_line_start = x_font == x_base;
    constexpr int64_t kNone = -1;
    int64_t break_position = after_persian ? 0 : kNone;  // after a Persian word the run may move whole
    int64_t letter_counter = 0;
    for (;;) {
        const Take t = take(text, pos, letter_counter);
        if (t == Take::no) break;
        ++letter_counter;
        ++pos;
        if (text[pos] == kSpace && cell * letter_counter < room) break_position = letter_counter;
        if (cell * letter_counter > room) {
            int64_t kept = 0;
            if (break_position != kNone) {
                kept = break_position;
            } else if (text[pos - 1] == kSpace) {
                kept = letter_counter - 1;  // the words before this space fill the room exactly
            } else if (!at_line_start && first_word_fits_a_line(text, start, cell)) {
                kept = 0;  // the word moves whole to the next line
            } else if (letter_counter > 1) {
                kept = letter_counter - 1;  // wider than a line: break after the last byte that fits
            } else if (!at_line_start) {
                kept = 0;  // not one byte fits here: the run starts the next line
            } else {
                kept = 1;  // not even on an empty line: draw the byte anyway so the scan moves on
            }
            return {static_cast<size_t>(kept), start + static_cast<size_t>(kept), true};
        }
        if (t == Take::last) break;
    }
    return {static_cast<size_t>(letter_counter), pos, false};
}

// Draws the Latin run at text[pos] and returns where the scan goes on. Its glyphs are the
// bytes themselves (digits replaced by Persian digits under fa_num), so they are taken from
// the text again when drawing: a run of any length fits, with nothing to overrun.
size_t latin_run(const unsigned char* text, size_t pos, int size, bool& flag1) {
    const LatinExtent extent = latin_extent(text, pos, size, flag1);
    // Last byte first: the pen moves left, so the run reads left to right.
    bool wrapped = false;
    for (size_t i = extent.kept; i-- > 0;) {
        const u8 byte = text[pos + i];
        const bool persian_digit = fa_num != 0 && is_digit(byte);
        const u8 glyph = persian_digit ? static_cast<u8>(byte - 32) : byte;
        const GlyphForm form = is_digit(byte) ? GlyphForm::digit : byte == kSpace ? GlyphForm::space : GlyphForm::latin;
        wrapped = draw(glyph, byte, form, size);
    }
    // A line once: when the last glyph already took the pen to a new line, that is the advance.
    if (extent.breaks && !wrapped) line_advance(size);
    flag1 = false;
    return extent.next;
}

}  // namespace

#if defined(TFT32_HOST)
void persian::set_glyph_trace(GlyphTraceHook hook, void* context) {
    trace_hook = hook;
    trace_context = context;
}
#endif

extern "C" void tftlcd_putsf_mix(const unsigned char* string, int size) {
    // A size below 1 draws nothing and leaves the pen where it is.
    if (size < 1) return;
    bool flag1 = false;  // the last thing laid out was a Persian word (spaces aside)
    size_t pos = 0;
    while (string[pos] != 0) {
        const u8 byte = string[pos];
        if (byte > kLastLatinByte) {
            pos = persian_run(string, pos, size);
            flag1 = true;
        } else if (byte == kSpace) {
            draw(kSpace, kSpace, GlyphForm::space, size);
            ++pos;
        } else if (byte == kCarriageReturn) {
            line_advance(size);
            // The CR takes the byte after it (the LF of CR LF) with it, but never the end.
            ++pos;
            if (string[pos] != 0) ++pos;
            flag1 = false;
        } else {
            pos = latin_run(string, pos, size, flag1);
        }
    }
}

unsigned char persian::isolated_glyph_of_byte(unsigned char byte) {
    if (byte <= kLastLatinByte) return byte;
    const unsigned char alone[2] = {byte, 0};
    return shape_at(alone, 0).glyph;
}
