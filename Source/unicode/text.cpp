// Layout and drawing of the Unicode text path: paragraphs, shaping, the bidirectional
// algorithm, line breaking, alignment, and the glyphs through the Persian rasteriser.
#include "unicode/text.h"

#include "persian/attributes.h"
#include "driver/orientation.h"
#include "types.h"
#include "unicode/font.h"

namespace unicode {
namespace {

constexpr int kBoxLimit = 4096;  // box coordinates are clamped to +-this, so nothing overflows

// What a call reads from: UTF-8, UTF-16, or glyph text, as code points one at a time.
struct Input {
    enum class Kind : uint8_t { utf8, utf16, glyphs } kind;
    const void* data;
    int length;

    // The character at `at` (< length) and the number of units it takes.
    Decoded read(int at) const {
        switch (kind) {
            case Kind::utf8: return decode_utf8(static_cast<const char*>(data) + at, length - at);
            case Kind::utf16: return decode_utf16(static_cast<const char16_t*>(data) + at, length - at);
            case Kind::glyphs: return {static_cast<const GlyphChar*>(data)[at].code_point(), 1};
        }
        return {kReplacementCharacter, 1};
    }
};

// One paragraph (or piece of one) at a time. Static, zero-initialised storage: no heap, no
// constructor, and a small stack for the draw call. Per character it keeps only what the
// next step reads, each in the fewest bytes that hold it (16 bytes a character).
struct Workspace {
    int32_t base;  // input position of the piece's first character
    char32_t code_points[kMaxParagraph];
    GlyphChar shaped[kMaxParagraph];
    // Input position of each character from `base`; [count]: the end. A piece spans at most
    // 4 units a character, well within 16 bits.
    uint16_t offsets[kMaxParagraph + 1];
    uint8_t levels[kMaxParagraph];
    uint16_t visual[kMaxParagraph];
    uint8_t advance[kMaxParagraph];  // unscaled pen movement: the glyph tables hold it in a byte
    int16_t pen_x[kMaxParagraph];    // see place_line for its range
};
static_assert(kMaxParagraph * 4 <= 0xFFFF, "a piece's offsets fit uint16_t");
constinit Workspace work{};  // constinit: zero-filled at load, no constructor runs

constexpr bool ends_paragraph(char32_t cp) {
    return cp == 0x0A || cp == 0x0D || (cp >= 0x1C && cp <= 0x1E) || cp == 0x85 || cp == 0x2029;
}
constexpr char32_t kLineSeparator = 0x2028;

// Characters after whose run a line may break.
constexpr bool is_break_space(char32_t cp) {
    return cp == 0x20 || cp == 0x09 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x2006) ||
           (cp >= 0x2008 && cp <= 0x200B) || cp == 0x205F || cp == 0x3000;
}

int clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

// The input position of the piece's character i.
int input_offset(int i) { return work.base + work.offsets[i]; }

// Reads the paragraph starting at `at` into the work area; returns its length and sets
// `next` to where the following one starts, and `cut` when that is inside the paragraph
// (it is longer than the work area).
[[gnu::noinline]] int read_paragraph(const Input& input, int at, int& next, bool& cut) {
    int count = 0;
    int pos = at;
    bool ended = false;
    work.base = at;
    while (pos < input.length && count < kMaxParagraph) {
        const Decoded d = input.read(pos);
        work.code_points[count] = d.code_point;
        work.offsets[count] = static_cast<uint16_t>(pos - at);
        ++count;
        pos += d.length;
        if (ends_paragraph(d.code_point)) {
            if (d.code_point == 0x0D && pos < input.length && count < kMaxParagraph) {
                const Decoded lf = input.read(pos);
                if (lf.code_point == 0x0A) {
                    work.code_points[count] = lf.code_point;
                    work.offsets[count] = static_cast<uint16_t>(pos - at);
                    ++count;
                    pos += lf.length;
                }
            }
            ended = true;
            break;
        }
    }
    cut = !ended && pos < input.length;
    if (cut) {
        // A full piece of a longer paragraph: cut after its last space, if it has one.
        for (int i = count - 1; i > 0; --i) {
            if (is_break_space(work.code_points[i - 1]) && !is_break_space(work.code_points[i])) {
                count = i;
                pos = at + work.offsets[i];
                break;
            }
        }
    }
    work.offsets[count] = static_cast<uint16_t>(pos - at);
    next = pos;
    return count;
}

// The direction of the paragraph starting at `at`, from its first strong character outside
// isolates (rules P2-P3), read from the input: for a paragraph longer than the work area.
Direction paragraph_direction(const Input& input, int at) {
    int isolates = 0;
    for (int pos = at; pos < input.length;) {
        const Decoded d = input.read(pos);
        pos += d.length;
        if (ends_paragraph(d.code_point)) break;
        switch (bidi_class(d.code_point)) {
            case BidiClass::LRI: case BidiClass::RLI: case BidiClass::FSI: ++isolates; break;
            case BidiClass::PDI: if (isolates > 0) --isolates; break;
            case BidiClass::L: if (isolates == 0) return Direction::left_to_right; break;
            case BidiClass::R: case BidiClass::AL: if (isolates == 0) return Direction::right_to_left; break;
            default: break;
        }
    }
    return Direction::left_to_right;
}

// A character that can give the letters of a word different levels: the explicit
// embeddings, overrides and isolates with their terminators, and any character that joining
// skips but that keeps a level of its own (LRM, RLM, ALM).
bool may_split_direction_runs(char32_t cp) {
    const BidiClass c = bidi_class(cp);
    switch (c) {
        case BidiClass::LRE: case BidiClass::LRO: case BidiClass::RLE: case BidiClass::RLO: case BidiClass::PDF:
        case BidiClass::LRI: case BidiClass::RLI: case BidiClass::FSI: case BidiClass::PDI: return true;
        default: break;
    }
    return joining_type(cp) == JoiningType::transparent && c != BidiClass::NSM && c != BidiClass::BN;
}

// The paragraph's shaping, within its direction runs (the levels are resolved). Prepared
// glyph text keeps the forms it was shaped with (in one run) unless one of its characters
// can have split a word into runs.
[[gnu::noinline]] void shape_paragraph(const Input& input, int count) {
    if (input.kind == Input::Kind::glyphs) {
        const GlyphChar* glyphs = static_cast<const GlyphChar*>(input.data);
        bool split = false;
        for (int i = 0; i < count; ++i) {
            work.shaped[i] = glyphs[input_offset(i)];
            split = split || may_split_direction_runs(work.code_points[i]);
        }
        if (!split) return;
    }
    shape(work.code_points, count, work.shaped, work.levels);
}

bool advances(GlyphKind kind) { return kind == GlyphKind::glyph || kind == GlyphKind::ligature; }

// The code point drawn for character i: its glyph code, mirrored at an odd level.
char32_t drawn_code(int i) {
    const char32_t code = glyph_code(work.shaped[i]);
    return (work.levels[i] & 1) ? bidi_mirror(code) : code;
}

struct Line {
    int start, end;       // characters [start, end) drawn on the line
    int next;             // first character of the next line
    bool broken_by_width;
};

// The line starting at `start` of a paragraph of `count` characters, `width` pixels wide.
[[gnu::noinline]] Line break_line(int start, int count, int width, int size) {
    int used = 0;
    int last_break = -1;
    for (int i = start; i < count; ++i) {
        const char32_t cp = work.code_points[i];
        if (ends_paragraph(cp)) return {start, i, count, false};
        if (cp == kLineSeparator) return {start, i, i + 1, false};
        const int w = work.advance[i] * size;
        if (i > start && !is_break_space(cp) && used + w > width) {
            if (last_break > start) {
                int end = last_break;
                while (end > start && is_break_space(work.code_points[end - 1])) --end;
                return {start, end, last_break, true};
            }
            return {start, i, i, true};  // a word wider than the line: break before the glyph that overflows
        }
        used += w;
        if (is_break_space(cp) && (i + 1 >= count || !is_break_space(work.code_points[i + 1]))) last_break = i + 1;
    }
    return {start, count, count, false};
}

// What the lines of one call share. Static like the work area (the path is not reentrant):
// on the stack it would lie under every glyph the call draws.
struct Call {
    Input input;
    const TextFont* font;
    GlyphAt glyph;  // the glyph being drawn, handed to the font by reference
    PlacedCharVisitor visit;
    void* context;
    int box_x, box_width;
    int size;
    Align align;
    int line_number;
    int y;
};
constinit Call call{};  // constinit: zero-filled at load, no constructor runs

void report(int i, int visual_index, int paragraph_level) {
    if (!call.visit) return;
    PlacedChar placed{};
    placed.offset = input_offset(i);
    placed.shaped = work.shaped[i];
    const GlyphKind kind = work.shaped[i].kind();
    bool missing = false;
    if (kind != GlyphKind::hidden && visual_index >= 0) {
        call.font->ops->advance(*call.font, drawn_code(i), work.shaped[i].form(), missing);
        placed.glyph = (kind == GlyphKind::mark && missing) ? 0 : drawn_code(i);
        placed.missing = missing && kind != GlyphKind::mark;
    }
    placed.level = work.levels[i];
    placed.paragraph_level = static_cast<uint8_t>(paragraph_level);
    placed.line = call.line_number;
    placed.visual_index = visual_index;
    placed.pen_x = visual_index >= 0 ? work.pen_x[i] : 0;
    placed.pen_y = call.y;
    placed.advance = visual_index >= 0 ? work.advance[i] * call.size : 0;
    call.visit(placed, call.context);
}

// The column of a line's right end, `width` pixels wide, from the box's left edge.
int line_right_end(int paragraph_level, int width) {
    Align align = call.align;
    if (align == Align::natural) align = (paragraph_level & 1) ? Align::right : Align::left;
    switch (align) {
        case Align::right: return call.box_width - 1;
        case Align::centre: return (call.box_width - width) / 2 + width - 1;
        default: return width - 1;
    }
}

// Lays out one line, characters [line.start, line.end) on it: their visual order and pen
// positions, then reports them.
[[gnu::noinline]] void place_line(const Line& line, int paragraph_level) {
    const int n = line.end - line.start;
    if (n > 0) bidi_reorder_line(work.code_points, work.levels, paragraph_level, line.start, line.end, work.visual);
    int width = 0;
    for (int i = line.start; i < line.end; ++i) width += work.advance[i] * call.size;
    // Pen positions from the right end of the line leftwards (x_font grows to the left).
    const int right_column = call.box_x + line_right_end(paragraph_level, width);
    // A pen beyond +-kPenLimit is far off the screen (only hanging spaces take it there), and
    // a glyph drawn there stays off it: the stored pen is held within int16_t.
    constexpr int kPenLimit = 30000;
    int pen = screen::pen_column() - right_column;
    for (int v = n - 1; v >= 0; --v) {
        const int i = work.visual[v];
        work.pen_x[i] = static_cast<int16_t>(clamp(pen, -kPenLimit, kPenLimit));
        pen += work.advance[i] * call.size;
    }
    for (int v = 0; v < n; ++v) report(work.visual[v], v, paragraph_level);
    for (int i = line.end; i < line.next; ++i) report(i, -1, paragraph_level);
}

// Draws the glyphs of the line laid out by place_line, [start, end) at row y, right to left.
// One layer of ink (all of it unless the font draws over painted cells in layers), each glyph
// with its marks. Out of line, with its few values in registers: the glyphs' pixel writes run
// under it, and draw_line reaches it by a tail call, so no frame of its own lies under them.
[[gnu::noinline]] void draw_glyphs(int start, int end) {
    const TextFont& font = *call.font;
    GlyphAt& at = call.glyph;
    for (int v = end - start - 1; v >= 0; --v) {
        const int i = work.visual[v];
        if (!advances(work.shaped[i].kind())) continue;
        at.cp = drawn_code(i);
        at.form = work.shaped[i].form();
        at.pen_x = work.pen_x[i];
        font.ops->draw(font, at);
        // Its marks: the marks that follow it in logical order on this line.
        int marks = 0;
        while (i + 1 + marks < end && work.shaped[i + 1 + marks].kind() == GlyphKind::mark) ++marks;
        if (marks > 0) font.ops->draw_marks(font, at, &work.shaped[i + 1], marks);
    }
}

// Over painted cells a font with paint_cell paints the line's cells first, then draws the
// faint layer of every glyph, then the strong one (font.h, InkLayer).
[[gnu::noinline]] void paint_cells_and_faint_ink(int start, int end) {
    const TextFont& font = *call.font;
    GlyphAt& at = call.glyph;
    for (int v = end - start - 1; v >= 0; --v) {
        const int i = work.visual[v];
        if (!advances(work.shaped[i].kind())) continue;
        at.pen_x = work.pen_x[i];
        font.ops->paint_cell(font, at, work.advance[i]);
    }
    at.paint.layer = InkLayer::faint;
    draw_glyphs(start, end);
    at.paint.layer = InkLayer::strong;
}

void draw_line(int start, int end, int size, int y) {
    GlyphAt& at = call.glyph;
    at.size = size;
    at.y = y;
    at.paint = {font_color, static_cast<int>(highlight_color), highlight != 0, InkLayer::all};
    if (at.paint.background && call.font->ops->paint_cell != nullptr) paint_cells_and_faint_ink(start, end);
    draw_glyphs(start, end);
}

// The unscaled advance of each of the paragraph's `count` characters.
[[gnu::noinline]] void measure_advances(int count) {
    const TextFont& font = *call.font;
    for (int i = 0; i < count; ++i) {
        bool missing = false;
        work.advance[i] = static_cast<uint8_t>(
            advances(work.shaped[i].kind()) ? font.ops->advance(font, drawn_code(i), work.shaped[i].form(), missing)
                                            : 0);
    }
}

// Lays out (and with `draw` draws) call.input for call.visit.
[[gnu::noinline]] int run(const TextOptions& options, bool draw) {
    const Input& input = call.input;
    if (options.size < 1 || options.size > kMaxTextSize || input.data == nullptr || input.length <= 0) return 0;
    TextBox box = options.box ? *options.box
                              : TextBox{0, y_font, screen::pen_column() + 1 - x_base, screen::height() - y_font};
    box.x = clamp(box.x, -kBoxLimit, kBoxLimit);
    box.y = clamp(box.y, -kBoxLimit, kBoxLimit);
    box.width = clamp(box.width, 0, kBoxLimit);
    box.height = clamp(box.height, 0, kBoxLimit);
    call.box_x = box.x;
    call.box_width = box.width;
    call.size = options.size;
    call.font = options.font != nullptr ? options.font : &selected_text_font();
    call.align = options.align;
    call.line_number = 0;
    call.y = box.y;
    const int line_height = call.font->line_height() * options.size;

    int at = 0;
    int consumed = 0;
    // A paragraph longer than the work area is read in pieces at the same direction; a piece
    // cut inside its paragraph ends at the start of its last line, which the next piece lays
    // out again with the text after it, so lines break as in the whole paragraph.
    bool continued = false;
    Direction direction = options.direction;
    while (at < input.length) {
        int next = at;
        bool cut = false;
        const int count = read_paragraph(input, at, next, cut);
        if (!continued) direction = options.direction;
        if (!continued && cut && direction == Direction::automatic) direction = paragraph_direction(input, at);
        const int paragraph_level = bidi_resolve(work.code_points, count, direction, work.levels);
        shape_paragraph(input, count);
        measure_advances(count);
        int start = 0;
        do {
            if (call.y + line_height > box.y + box.height) {
                if (draw) {
                    x_font = x_base;
                    y_font = call.y;
                }
                return input_offset(start);
            }
            const Line line = break_line(start, count, box.width, options.size);
            if (cut && start > 0 && line.next >= count) {
                next = input_offset(start);
                break;
            }
            place_line(line, paragraph_level);
            if (draw) draw_line(line.start, line.end, options.size, call.y);
            ++call.line_number;
            call.y += line_height;
            start = line.next;
        } while (start < count);
        continued = cut;
        direction = (paragraph_level & 1) ? Direction::right_to_left : Direction::left_to_right;
        at = next;
        consumed = next;
    }
    if (draw) {
        x_font = x_base;
        y_font = call.y;
    }
    return consumed;
}

[[gnu::always_inline]] inline int start(Input input, const TextOptions& options, PlacedCharVisitor visit, void* context,
                                       bool draw) {
    call.input = input;
    call.visit = visit;
    call.context = context;
    return run(options, draw);
}

}  // namespace

int draw_utf8(const char* text, int length, const TextOptions& options) {
    return start({Input::Kind::utf8, text, length}, options, nullptr, nullptr, true);
}

int draw_utf16(const char16_t* text, int length, const TextOptions& options) {
    return start({Input::Kind::utf16, text, length}, options, nullptr, nullptr, true);
}

int draw_glyph_text(const GlyphChar* text, int count, const TextOptions& options) {
    return start({Input::Kind::glyphs, text, count}, options, nullptr, nullptr, true);
}

int layout_utf8(const char* text, int length, const TextOptions& options, PlacedCharVisitor visit, void* context) {
    return start({Input::Kind::utf8, text, length}, options, visit, context, false);
}

int layout_glyph_text(const GlyphChar* text, int count, const TextOptions& options, PlacedCharVisitor visit,
                      void* context) {
    return start({Input::Kind::glyphs, text, count}, options, visit, context, false);
}

}  // namespace unicode
