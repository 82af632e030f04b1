// Fuzzes the Persian text paths: random UTF-16 into unicode2ascii, random single-byte texts
// into tftlcd_putsf_mix under random pen, size, effect, italic, highlight and digit settings,
// and random bytes as UTF-8 or UTF-16 into the Unicode text path (unicode/text.h) with a
// random box (or none), direction, size and attributes.
//
// Properties checked beyond the sanitizers:
// - unicode2ascii writes exactly one non-zero byte per code unit and the terminator, ASCII
//   units unchanged, and touches nothing outside the exact-size input and output;
// - the layout terminates and draws every byte of the text exactly once, except a carriage
//   return and the byte it takes with it;
// - the pen stays on the screen at every glyph;
// - the run makes no more bus strobes than its glyphs can cost;
// - the Unicode path: the layout reports every character of the part it says it laid out
//   exactly once, drawing says the same, nothing is read past the text, and the pen ends at
//   the line start. A text longer than the strobe budget affords is laid out only, without
//   the pin-level panel (the layout draws nothing), so that long paragraphs (cut into pieces
//   of unicode::kMaxParagraph code points), deep embeddings and the breaking of long lines
//   are fuzzed too; without a box of its own it gets one as wide as the screen and taller
//   than any text, so the layout goes on to its end.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/fuzz/support/fuzz_board.h"
#include "persian/glyphs.h"
#include "persian/layout_trace.h"
#include "unicode/text.h"

namespace {

using fuzz::Board;

constexpr std::uint8_t kCarriageReturn = 13;
// Sizes are drawn from 1 to this half of the time, else from the whole range up to INT_MAX.
constexpr int kLargestSmallSize = 8;
// What one input may cost: beyond this many strobes a text is shortened before it runs, down
// to one glyph. At a large size one glyph can cover the screen (460,800 strobes); a run that
// may cost more than twice the budget is only sampled, its first kSampledStrobes run and then
// cut, which is no finding (run further, such glyphs took most of the harness's time, showing
// only more rows of the same glyph).
constexpr std::uint64_t kAffordableStrobes = 50'000;
constexpr std::uint64_t kSampledStrobes = 10'000;
constexpr std::uint64_t kScreenPixels = 320 * 240;
// tftlcd_write_pixel: two cursor register writes, an index and a data write.
constexpr std::uint64_t kStrobesPerPixel = 6;

// ---- unicode2ascii ----

void convert(FuzzedDataProvider& data) {
    const bool odd_start = data.ConsumeBool();
    const std::vector<std::uint8_t> bytes = data.ConsumeRemainingBytes<std::uint8_t>();
    // The text ends at the first code unit whose low byte is 0; without one, a single zero byte
    // is added (so does a last byte without its pair). The allocation ends right after that
    // byte: nothing beyond it may be read.
    std::size_t units = 0;
    while (2 * units + 1 < bytes.size() && bytes[2 * units] != 0) ++units;
    const std::size_t length = 2 * units + 1;
    const std::size_t offset = odd_start ? 1 : 0;
    std::unique_ptr<char[]> input(new char[offset + length]);
    for (std::size_t i = 0; i < 2 * units; ++i) input[offset + i] = static_cast<char>(bytes[i]);
    input[offset + 2 * units] = 0;

    // One byte per code unit plus the terminator, exactly.
    std::unique_ptr<char[]> output(new char[units + 1]);
    std::memset(output.get(), 0x5A, units + 1);
    unicode2ascii(input.get() + offset, output.get());

    FUZZ_CHECK(output[units] == 0, "unicode2ascii did not end the text after %zu units", units);
    for (std::size_t i = 0; i < units; ++i) {
        const auto byte = static_cast<std::uint8_t>(output[i]);
        FUZZ_CHECK(byte != 0, "unicode2ascii ended the text early: unit %zu of %zu became 0", i, units);
        const std::uint8_t low = bytes[2 * i];
        const std::uint8_t high = bytes[2 * i + 1];
        if (high == 0 && low < 0x80) {
            FUZZ_CHECK(byte == low, "unicode2ascii changed ASCII 0x%02X into 0x%02X", low, byte);
        }
    }
}

// ---- tftlcd_putsf_mix ----

struct Trace {
    std::vector<std::uint8_t> sources;
    std::size_t limit = 0;
};

void record(const persian::GlyphTrace& glyph, void* context) {
    auto& trace = *static_cast<Trace*>(context);
    trace.sources.push_back(glyph.source_byte);
    FUZZ_CHECK(trace.sources.size() <= trace.limit, "the layout drew more glyphs than its text has bytes (%zu)",
               trace.limit);
    FUZZ_CHECK(glyph.x_font >= 0 && glyph.x_font < WIDTH && glyph.y_font >= 0 && glyph.y_font <= HEIGHT,
               "glyph of byte 0x%02X drawn with the pen off the screen at x_font %d, y_font %d", glyph.source_byte,
               glyph.x_font, glyph.y_font);
}

// The widest advance any index can have: the font's glyphs and the substitute box.
int widest_advance() {
    int widest = 0;
    for (int index = 0; index < 256; ++index) {
        widest = std::max(widest, persian::advance_width(persian::glyph_rows(static_cast<std::uint8_t>(index))));
    }
    return widest;
}

// Strobes one glyph may cost: every cell of its 16 rows by its advance, ink or highlight,
// stamped with the widest brush of the effect. Only points on the screen are written, and the
// size x size blocks of effect 0 never overlap, so at that effect no more than the screen.
std::uint64_t strobes_per_glyph(int size, int drawn_effect) {
    static const int widest = widest_advance();
    constexpr std::uint64_t kLargestBrush = 12;
    const std::uint64_t cells = 16u * static_cast<std::uint64_t>(widest);
    const bool block = drawn_effect <= 0 || drawn_effect > 5;
    const std::uint64_t s = static_cast<std::uint64_t>(size);
    const std::uint64_t pixels = block ? std::min(fuzz::sat_mul(cells, s * s), kScreenPixels) : cells * kLargestBrush;
    return pixels * kStrobesPerPixel;
}

// The same for a glyph of the Unicode path's selected font. A bitmap font's glyph paints its
// cell (line height by the widest advance) and then its ink box once (the anti-aliased
// layers split the ink, they never write a pixel twice); each is a set of size x size
// blocks that never overlap, so either is at most the screen.
std::uint64_t unicode_strobes_per_glyph(int size, int drawn_effect) {
    const unicode::TextFont& font = unicode::selected_text_font();
    if (font.bitmap == nullptr) return strobes_per_glyph(size, drawn_effect);
    const fonts::BitmapFont& table = *font.bitmap;
    std::uint64_t widest = table.em, largest_ink = static_cast<std::uint64_t>(table.em) * table.em;  // the box
    for (int i = 0; i < table.glyph_count; ++i) {
        widest = std::max<std::uint64_t>(widest, table.glyphs[i].advance);
        largest_ink = std::max<std::uint64_t>(largest_ink, static_cast<std::uint64_t>(table.glyphs[i].width) * table.glyphs[i].height);
    }
    const std::uint64_t s = static_cast<std::uint64_t>(size);
    const std::uint64_t cell = std::min(fuzz::sat_mul(static_cast<std::uint64_t>(font.line_height()) * widest, s * s), kScreenPixels);
    const std::uint64_t ink = std::min(fuzz::sat_mul(largest_ink, s * s), kScreenPixels);
    return (cell + ink) * kStrobesPerPixel;
}

// The bytes the layout must draw: the text without each carriage return and the byte after
// it (the LF of a CR LF), unless that is the end.
std::vector<std::uint8_t> drawn_bytes(const std::vector<std::uint8_t>& text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kCarriageReturn) {
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// The text attributes both text paths read, taken from the input in one order (the corpus
// depends on it).
void set_text_attributes(FuzzedDataProvider& data) {
    tftlcd_set_font_color(data.ConsumeIntegral<int>());
    tftlcd_font_effect(data.ConsumeIntegral<int>());
    // The rasteriser also guards against an effect written straight into the global.
    if (data.ConsumeBool()) effect = data.ConsumeIntegral<int>();
    if (data.ConsumeBool()) tftlcd_italic_on(); else tftlcd_italic_off();
    if (data.ConsumeBool()) tftlcd_text_highlight_on(); else tftlcd_text_highlight_off();
    tftlcd_text_highlight_color(data.ConsumeIntegral<unsigned int>());
}

void lay_out(FuzzedDataProvider& data) {
    Board& board = Board::prepare(data.ConsumeIntegral<int>());

    const int pen_x = data.ConsumeIntegral<int>();
    const int pen_y = data.ConsumeIntegral<int>();
    const int size = data.ConsumeBool()   ? data.ConsumeIntegralInRange<int>(INT_MIN, 0)
                     : data.ConsumeBool() ? data.ConsumeIntegralInRange<int>(1, kLargestSmallSize)
                                          : data.ConsumeIntegralInRange<int>(1, INT_MAX);
    set_text_attributes(data);
    if (data.ConsumeBool()) tftlcd_fa_num(); else tftlcd_en_num();
    tftlcd_goto_xy(pen_x, pen_y);

    // The text: the remaining bytes up to the first zero, shortened to what a run affords.
    std::vector<std::uint8_t> text = data.ConsumeRemainingBytes<std::uint8_t>();
    text.erase(std::find(text.begin(), text.end(), 0), text.end());
    const std::uint64_t per_glyph = size >= 1 ? strobes_per_glyph(size, effect) : 0;
    if (per_glyph != 0) {
        const std::size_t affordable = std::max<std::uint64_t>(1, kAffordableStrobes / per_glyph);
        text.resize(std::min(text.size(), affordable));
    }
    std::unique_ptr<unsigned char[]> string(new unsigned char[text.size() + 1]);
    std::copy(text.begin(), text.end(), string.get());
    string[text.size()] = 0;

    const int x_font_before = x_font, y_font_before = y_font;
    Trace trace;
    trace.limit = text.size();
    persian::set_glyph_trace(&record, &trace);
    const std::uint64_t bound = fuzz::sat_add(64, fuzz::sat_mul(per_glyph, text.size()));
    const bool ran = fuzz::run_bounded(board, bound, 2 * kAffordableStrobes, kSampledStrobes, "tftlcd_putsf_mix",
                                       [&] { tftlcd_putsf_mix(string.get(), size); });
    persian::set_glyph_trace(nullptr, nullptr);
    if (!ran) return;

    if (size < 1) {
        FUZZ_CHECK(trace.sources.empty() && board.budget().strobes() == 0, "size %d drew %zu glyphs", size,
                   trace.sources.size());
        FUZZ_CHECK(x_font == x_font_before && y_font == y_font_before, "size %d moved the pen", size);
        return;
    }
    std::vector<std::uint8_t> expected = drawn_bytes(text);
    std::vector<std::uint8_t> drawn = trace.sources;
    std::sort(expected.begin(), expected.end());
    std::sort(drawn.begin(), drawn.end());
    FUZZ_CHECK(drawn == expected, "the layout drew %zu glyphs for %zu bytes to draw (text of %zu bytes): not each once",
               drawn.size(), expected.size(), text.size());
    FUZZ_CHECK(x_font >= 0 && x_font < WIDTH && y_font >= 0 && y_font <= HEIGHT,
               "the layout left the pen off the screen at x_font %d, y_font %d", x_font, y_font);
}

// ---- the Unicode text path ----

struct Reported {
    std::vector<int> offsets;
};

void report(const unicode::PlacedChar& placed, void* context) {
    static_cast<Reported*>(context)->offsets.push_back(placed.offset);
}

// Offsets of the characters of text[0, length) in code units.
template <class Unit, class Decode>
std::vector<int> character_offsets(const Unit* text, int length, Decode decode) {
    std::vector<int> offsets;
    for (int at = 0; at < length;) {
        offsets.push_back(at);
        at += decode(text + at, length - at).length;
    }
    return offsets;
}

void draw_unicode(FuzzedDataProvider& data) {
    Board& board = Board::prepare(data.ConsumeIntegral<int>());
    const int pen_x = data.ConsumeIntegral<int>();
    const int pen_y = data.ConsumeIntegral<int>();
    unicode::TextOptions options;
    options.size = data.ConsumeBool() ? data.ConsumeIntegral<int>() : data.ConsumeIntegralInRange<int>(1, unicode::kMaxTextSize);
    options.direction = static_cast<unicode::Direction>(data.ConsumeIntegralInRange<int>(0, 2));
    unicode::TextBox box{};
    if (data.ConsumeBool()) {
        box = {data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>(), data.ConsumeIntegral<int>(),
               data.ConsumeIntegral<int>()};
        options.box = &box;
    }
    set_text_attributes(data);
    tftlcd_goto_xy(pen_x, pen_y);
    const bool as_utf16 = data.ConsumeBool();

    // Every code point may draw a glyph and, as a mark, one more over it.
    std::vector<std::uint8_t> bytes = data.ConsumeRemainingBytes<std::uint8_t>();
    const bool drawable = options.size >= 1 && options.size <= unicode::kMaxTextSize;
    const std::uint64_t per_glyph = drawable ? 2 * unicode_strobes_per_glyph(options.size, effect) : 0;
    const bool layout_only = per_glyph != 0 && bytes.size() > kAffordableStrobes / per_glyph;
    unicode::TextBox tall{0, 0, 320, INT_MAX / 2};
    if (layout_only && options.box == nullptr) options.box = &tall;

    // The text in an allocation of exactly its length.
    const int units = static_cast<int>(as_utf16 ? bytes.size() / 2 : bytes.size());
    std::unique_ptr<char[]> utf8;
    std::unique_ptr<char16_t[]> utf16;
    std::vector<int> offsets;
    if (as_utf16) {
        utf16.reset(new char16_t[static_cast<std::size_t>(units)]);
        for (int i = 0; i < units; ++i)
            utf16[static_cast<std::size_t>(i)] = static_cast<char16_t>(bytes[2 * static_cast<std::size_t>(i)] |
                                                                       bytes[2 * static_cast<std::size_t>(i) + 1] << 8);
        offsets = character_offsets(utf16.get(), units, [](const char16_t* t, int n) { return unicode::decode_utf16(t, n); });
    } else {
        utf8.reset(new char[static_cast<std::size_t>(units)]);
        std::copy(bytes.begin(), bytes.end(), utf8.get());
        offsets = character_offsets(utf8.get(), units, [](const char* t, int n) { return unicode::decode_utf8(t, n); });
    }

    // The layout (UTF-8 directly, UTF-16 as the glyph text of its code points), which makes no
    // strobe at all.
    Reported reported;
    int laid_out = 0;
    std::vector<unicode::GlyphChar> glyphs;
    const auto lay_out_text = [&] {
        if (as_utf16) {
            std::vector<char32_t> points;
            for (int at : offsets) points.push_back(unicode::decode_utf16(utf16.get() + at, units - at).code_point);
            glyphs.resize(points.size());
            unicode::shape(points.data(), static_cast<int>(points.size()), glyphs.data());
            laid_out = unicode::layout_glyph_text(glyphs.data(), static_cast<int>(glyphs.size()), options, &report, &reported);
            for (int& at : reported.offsets) at = offsets[static_cast<std::size_t>(at)];
            laid_out = laid_out < static_cast<int>(offsets.size()) ? offsets[static_cast<std::size_t>(laid_out)] : units;
        } else {
            laid_out = unicode::layout_utf8(utf8.get(), units, options, &report, &reported);
        }
    };
    fuzz::run_bounded(board, 0, 2 * kAffordableStrobes, kSampledStrobes, "unicode layout", lay_out_text);
    FUZZ_CHECK(laid_out >= 0 && laid_out <= units, "the layout says it laid out %d of %d units", laid_out, units);
    std::vector<int> expected;
    for (int at : offsets)
        if (at < laid_out) expected.push_back(at);
    std::sort(reported.offsets.begin(), reported.offsets.end());
    FUZZ_CHECK(reported.offsets == expected, "the layout reported %zu characters for the %zu it laid out",
               reported.offsets.size(), expected.size());
    if (layout_only) return;

    const int x_base_before = x_base;
    int drawn = 0;
    const std::uint64_t bound = 64 + per_glyph * offsets.size();
    const bool complete = fuzz::run_bounded(board, bound, fuzz::kUnbounded, fuzz::kUnbounded, "unicode::draw", [&] {
        drawn = as_utf16 ? unicode::draw_utf16(utf16.get(), units, options) : unicode::draw_utf8(utf8.get(), units, options);
    });
    if (!complete) return;
    FUZZ_CHECK(drawn == laid_out, "drawing laid out %d units, the layout %d", drawn, laid_out);
    if (!drawable || units == 0) {
        FUZZ_CHECK(board.budget().strobes() == 0, "size %d or an empty text drew", options.size);
        return;
    }
    FUZZ_CHECK(x_font == x_base_before, "the pen ended at x_font %d, not at the line start %d", x_font, x_base_before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    // Bit 0 of the first byte taken: unicode2ascii (as the corpus's convert seeds have it);
    // else bit 1: the Unicode path; else the single-byte layout.
    const std::uint8_t path = data.ConsumeIntegral<std::uint8_t>();
    if (path & 1) {
        convert(data);
    } else if (path & 2) {
        draw_unicode(data);
    } else {
        lay_out(data);
    }
    return 0;
}
