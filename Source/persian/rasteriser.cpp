// The glyph rasteriser of the Persian engine: draws one glyph (of font12x16, or given by its
// rows) at the pen, pixel by pixel as tftlcd_write_pixel writes them, and moves the pen left.
#include "persian/rasteriser.h"

#include "persian/glyphs.h"
#include "driver/pixels.h"
#include "types.h"

namespace {

struct Offset {
    int8_t dx, dy;
};

// Brush patterns of effects 1-5, each in the order its pixels are written (effect 0 is the
// size x size block and is drawn by a loop).
constexpr Offset kPlus[] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
constexpr Offset kPlusWithFoot[] = {{0, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, 0}, {1, 0}, {0, 2}};
constexpr Offset kWide[] = {{0, 0}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
constexpr Offset kRound[] = {{0, 0}, {0, -1}, {1, -1}, {0, 1}, {-1, 1}, {1, 1},
                             {2, 1}, {-1, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}};
constexpr Offset kSquare[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

struct Brush {
    const Offset* offsets;
    int count;
};

template <int N>
constexpr Brush brush_of(const Offset (&offsets)[N]) {
    return {offsets, N};
}

constexpr Brush kBrushes[] = {
    {nullptr, 0},  // effect 0: the scaled block
    brush_of(kPlus), brush_of(kPlusWithFoot), brush_of(kWide), brush_of(kRound), brush_of(kSquare),
};
constexpr int kEffectCount = sizeof kBrushes / sizeof kBrushes[0];
static_assert(kEffectCount == 6, "effects 0-5");
static_assert(sizeof kPlus / sizeof kPlus[0] == 5 && sizeof kPlusWithFoot / sizeof kPlusWithFoot[0] == 8 &&
                  sizeof kWide / sizeof kWide[0] == 8 && sizeof kRound / sizeof kRound[0] == 12 &&
                  sizeof kSquare / sizeof kSquare[0] == 4,
              "brush sizes");

// How far any brush reaches above and below its anchor (the block reaches size - 1 down).
constexpr int brush_reach(bool up) {
    int reach = 0;
    for (int e = 1; e < kEffectCount; ++e)
        for (int i = 0; i < kBrushes[e].count; ++i) {
            const int dy = up ? -kBrushes[e].offsets[i].dy : kBrushes[e].offsets[i].dy;
            if (dy > reach) reach = dy;
        }
    return reach;
}
constexpr int kBrushReachUp = brush_reach(true);
constexpr int kBrushReachDown = brush_reach(false);
static_assert(kBrushReachUp == 1 && kBrushReachDown == 2, "the brushes span rows -1 to +2");

// Only points inside the clip rectangle (at most the screen) are written. Every write is the
// one the glyph's pixel order gives, in that order; what is skipped are the points outside
// (italic rows past the right edge, brush pixels above the top, glyphs left of column 0 or
// below the bottom). So a glyph cell wholly outside costs no bus traffic, and the cost of a
// glyph is bounded by the screen whatever the size.
//
// The loops below are the glyph's hot path: per ink pixel they make the pixel write and
// little else. The attributes are read once per glyph (a pixel writer that is an external
// call makes the globals be read again after it), rows without ink are passed over whole,
// a row's scan ends at its last ink column, and what can be decided once per row (is the
// row on the screen, which columns of it are, its GRAM X) is.

constexpr int kColumnLimit = 12;  // bits 12 and up of a row word hold its width, not pixels
constexpr uint32_t kAllColumns = (1u << kColumnLimit) - 1;

// Coordinates are 32-bit whenever the pen, the size and the slant are all below 2^26 in
// magnitude (every real call): then no coordinate below exceeds 317 + 21 x 2^26 < 2^31.
// Beyond that they are 64-bit, so that any size draws the same.
constexpr int kNarrowLimit = 1 << 26;
constexpr bool narrow(int value) { return value > -kNarrowLimit && value < kNarrowLimit; }

template <typename Coord>
constexpr Coord clamp(Coord value, Coord low, Coord high) {
    return value < low ? low : value > high ? high : value;
}

template <typename Coord>
void write_pixel(Coord x, Coord y, int color) {
    tftlcd_write_pixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y), color);
}

struct Paint;

// The column the pen counts from. The 32-bit variants run upright only (paint_rows), on the
// landscape screen, where it is known when compiled.
template <typename Coord>
[[gnu::always_inline]] inline Coord pen_column() {
    if constexpr (sizeof(Coord) == sizeof(int32_t)) return WIDTH - 3;
    return screen::pen_column();
}

// How one glyph pixel anchored at (x, y) is stamped. start_row(y) prepares a row of anchors
// and says whether any of its points can reach the screen; columns(right, all) gives those of
// the columns `all` (bits) of that row worth visiting when column 0's anchor is at `right`;
// (x, colour) stamps.

// The screen's edges, known when compiled: the usual case, the whole screen the clip.
struct ScreenEdges {
    static constexpr int left = 0, top = 0, right = WIDTH - 1, bottom = HEIGHT - 1;
};

// The clip rectangle's edges, read once a glyph (nothing changes it while one is drawn).
struct Edges {
    int left, top, right, bottom;  // inclusive; left > right when nothing may be drawn
    Edges() : left(clip::area.left), top(clip::area.top), right(clip::right()), bottom(clip::bottom()) {}
};

// Columns c of a row whose column 0 lies at `right` (column c at right - c) that fall
// between the edges, as bits.
[[gnu::noinline]] uint32_t columns_between(int left_edge, int right_edge, int32_t right) {
    const int64_t first = int64_t{right} - right_edge, last = int64_t{right} - left_edge;
    if (last < 0 || first >= kColumnLimit || first > last) return 0;
    uint32_t mask = kAllColumns;
    if (first > 0) mask &= ~((1u << first) - 1);
    if (last < kColumnLimit - 1) mask &= (2u << last) - 1;
    return mask;
}

// Effect 0 at size 1: the anchor itself. The row and the columns are checked once a row, so a
// pixel costs its write alone.
template <typename EdgesOf>
struct UnitStamp {
    static constexpr bool kUnit = true;  // anchors one column apart
    unsigned int gram_x = 0;  // of the row
    EdgesOf edges;
    // Looked up once a glyph: nothing changes DeviceCode while one is drawn.
    window::CursorRegisters cursor;
    [[gnu::always_inline]] explicit UnitStamp(const Paint&) : cursor(window::cursor_registers()) {}
    [[gnu::always_inline]] bool start_row(int32_t row_y) {
        gram_x = pixels::gram_x(static_cast<unsigned int>(row_y));
        return row_y >= edges.top && row_y <= edges.bottom;
    }
    // Column c lies at right - c: between the edges for c from right - edges.right to
    // right - edges.left.
    [[gnu::always_inline]] uint32_t columns(int32_t right, uint32_t all) const {
        // The usual row: all twelve columns inside.
        if (right - (kColumnLimit - 1) >= edges.left && right <= edges.right) return all;
        return columns_between(edges.left, edges.right, right) & all;
    }
    // tftlcd_write_pixel inline: the bus constants stay in registers from pixel to pixel.
    [[gnu::always_inline]] void operator()(int32_t x, int color) const {
        pixels::write_pixel_in_loop(cursor, static_cast<unsigned int>(x), gram_x, color);
    }
};

// Effect 0: the size x size block, column by column from its left, each top down. Only the
// block's part inside the clip rectangle is visited, so a huge size costs no more than the
// screen. kInlineWrites: the pixel writes inline, as UnitStamp makes them (for the one variant
// run from SRAM; the others call tftlcd_write_pixel and stay small).
template <typename Coord, bool kInlineWrites = false>
struct BlockStamp {
    static constexpr bool kUnit = false;
    Coord size;
    Coord y = 0, l_first = 0, l_end = 0;
    Edges edges;
    window::CursorRegisters cursor;  // looked up once a glyph, as UnitStamp does
    [[gnu::always_inline]] explicit BlockStamp(const Paint& p);
    [[gnu::always_inline]] bool start_row(Coord row_y) {
        y = row_y;
        l_first = clamp<Coord>(Coord{edges.top} - row_y, 0, size);
        l_end = clamp<Coord>(Coord{edges.bottom} + 1 - row_y, 0, size);
        return l_first < l_end;
    }
    [[gnu::always_inline]] uint32_t columns(Coord, uint32_t all) const { return all; }
    [[gnu::always_inline]] void operator()(Coord x, int color) const {
        const Coord k_end = clamp<Coord>(Coord{edges.right} + 1 - x, 0, size);
        for (Coord k = clamp<Coord>(Coord{edges.left} - x, 0, size); k < k_end; ++k)
            for (Coord l = l_first; l < l_end; ++l) {
                if constexpr (kInlineWrites) {
                    pixels::write_pixel_in_loop(cursor, static_cast<unsigned int>(x + k),
                                                pixels::gram_x(static_cast<unsigned int>(y + l)), color);
                } else {
                    write_pixel(x + k, y + l, color);
                }
            }
    }
};

// Effects 1-5: the brush's points in its order, each written if it is inside the clip
// rectangle.
template <typename Coord>
struct BrushStamp {
    static constexpr bool kUnit = false;
    Brush brush;
    Coord y = 0;
    Edges edges;
    // The 32-bit variant's (upright, register-indexed: paint_rows), looked up once a glyph.
    window::CursorRegisters cursor{};
    explicit BrushStamp(const Paint& p);
    [[gnu::always_inline]] bool start_row(Coord row_y) {
        y = row_y;
        return row_y + kBrushReachDown >= edges.top && row_y - kBrushReachUp <= edges.bottom;
    }
    [[gnu::always_inline]] uint32_t columns(Coord, uint32_t all) const { return all; }
    [[gnu::always_inline]] void operator()(Coord x, int color) const {
        for (int i = 0; i < brush.count; ++i) {
            const Coord px = x + brush.offsets[i].dx;
            const Coord py = y + brush.offsets[i].dy;
            // A 32-bit point off the clip rectangle stays off it taken as unsigned, and the
            // pixel write passes over it; a 64-bit one could wrap onto it.
            if constexpr (sizeof(Coord) == sizeof(unsigned int) && !TFT32_PIXEL_WRITE_FROM_SRAM) {
                // tftlcd_write_pixel inline, as UnitStamp writes: the call and its look-ups
                // cost the title's brushes more than their strobes. Not where that write runs
                // from SRAM: an inline copy in this loop's flash would cost more.
                if (clip::contains(static_cast<unsigned int>(px), static_cast<unsigned int>(py)))
                    pixels::write_pixel_in_loop(cursor, static_cast<unsigned int>(px),
                                                pixels::gram_x(static_cast<unsigned int>(py)), color);
            } else if constexpr (sizeof(Coord) == sizeof(unsigned int)) {
                write_pixel(px, py, color);
            } else if (px >= edges.left && px <= edges.right && py >= edges.top && py <= edges.bottom) {
                write_pixel(px, py, color);
            }
        }
    }
};

// What one glyph drawing paints: its rows, their columns, the colours, and where. One static
// instance, filled by the caller and read once by the painter: passed on the stack it would
// lie under every pixel write of the glyph (the drawing is not reentrant, nothing draws from
// an interrupt).
struct Paint {
    const uint32_t* rows;
    int size, slant, pen_x, pen_y;
    int ink, paper;
    uint8_t columns;       // 0 to kColumnLimit
    bool background;       // paint the columns without ink in `paper`
    uint8_t brush_effect;  // 1-5: that brush; 0: the block
};

// Effects outside 0-5 can only come from writing `effect` directly (the setter ignores them);
// they draw plainly, as the block, rather than index past the brush table.
constinit Paint glyph_paint{};  // constinit: zero at load, no constructor runs

uint8_t brush_index(int effect_code) {
    return effect_code > 0 && effect_code < kEffectCount ? static_cast<uint8_t>(effect_code) : 0;
}

template <typename Coord, bool kInlineWrites>
inline BlockStamp<Coord, kInlineWrites>::BlockStamp(const Paint& p)
    : size(p.size), cursor(kInlineWrites ? window::cursor_registers() : window::CursorRegisters{}) {}
template <typename Coord>
BrushStamp<Coord>::BrushStamp(const Paint& p) : brush(kBrushes[p.brush_effect]) {
    if constexpr (sizeof(Coord) == sizeof(unsigned int) && !TFT32_PIXEL_WRITE_FROM_SRAM)
        cursor = window::cursor_registers();
}

// Scans the columns of the 16 rows at the pen: glyph pixel (row r, column c) is anchored at
// x = 317 - pen_x - size c + slant (7 - r), y = pen_y + size r, ink in p.ink, and with
// kBackground the rest in p.paper. A function of its own per stamp, width of coordinates and
// background, so each keeps its values in registers and the stack holds only the one in use.
template <typename Coord, typename Stamp, bool kBackground>
[[gnu::always_inline]] inline void paint(const Paint& p) {
    Stamp stamp(p);
    const uint32_t* row = p.rows;
    const uint32_t* const rows_end = row + persian::kGlyphRows;
    const uint32_t column_mask = (1u << p.columns) - 1;
    const int ink = p.ink;
    const int paper = kBackground ? p.paper : 0;
    const Coord step = Stamp::kUnit ? 1 : p.size;
    const Coord slant = p.slant;
    Coord right = pen_column<Coord>() - p.pen_x + Coord{7} * slant;  // column 0's anchor on row 0
    Coord y = p.pen_y;
    for (; row != rows_end; ++row, y += step, right -= slant) {
        uint32_t ink_bits = *row & column_mask;
        if (!kBackground && ink_bits == 0) continue;
        if (!stamp.start_row(y)) continue;
        uint32_t visible = stamp.columns(right, column_mask);
        Coord x = right;
        if (kBackground) {
            for (; visible != 0; visible >>= 1, ink_bits >>= 1, x -= step)
                if (visible & 1u) stamp(x, (ink_bits & 1u) ? ink : paper);
        } else {
            for (ink_bits &= visible; ink_bits != 0; ink_bits >>= 1, x -= step)
                if (ink_bits & 1u) stamp(x, ink);
        }
    }
}

template <typename Coord, typename Stamp, bool kBackground>
[[gnu::noinline]] void paint_in_flash(const Paint& p) {
    paint<Coord, Stamp, kBackground>(p);
}

// Effect 0 (the size x size block) with 32-bit coordinates, as runs: each screen row of a
// glyph row goes out as one run per stretch of columns, the stretches of ink alone or, with
// the background, the row's columns whole, each column `size` words of its colour. Column c
// of a glyph row covers x from right - c size to right - c size + size - 1; the runs run
// left to right, so from the last column to the first. The same points, each written once,
// as the block stamps write them one by one.
template <bool kBackground>
[[gnu::always_inline]] inline void paint_runs(const Paint& p) {
    const Edges edges;
    pixels::RowRuns runs;  // the entry mode switched before the first run, back at the end
    const window::CursorRegisters cursor = window::cursor_registers();  // once a glyph
    const int32_t size = p.size, slant = p.slant;
    const uint32_t column_mask = (1u << p.columns) - 1;
    const unsigned short ink = static_cast<unsigned short>(p.ink), paper = static_cast<unsigned short>(p.paper);
    int32_t right = pen_column<int32_t>() - p.pen_x + 7 * slant;  // column 0's first point on row 0
    int32_t y = p.pen_y;
    for (const uint32_t* row = p.rows; row != p.rows + persian::kGlyphRows; ++row, y += size, right -= slant) {
        const uint32_t ink_bits = *row & column_mask;
        if (!kBackground && ink_bits == 0) continue;
        const int32_t top = y > edges.top ? y : edges.top;
        const int32_t bottom = y + size - 1 < edges.bottom ? y + size - 1 : edges.bottom;
        if (top > bottom) continue;
        // The columns that reach between the left and right edges: c from `low` to `high`.
        int32_t high = p.columns - 1, low = 0;
        while (high >= 0 && right - high * size + size - 1 < edges.left) --high;
        while (low <= high && right - low * size > edges.right) ++low;
        if (low > high) continue;
        const auto first_x = [&](int32_t c) { return right - c * size > edges.left ? right - c * size : edges.left; };
        const auto last_x = [&](int32_t c) {
            const int32_t x = right - c * size + size - 1;
            return x < edges.right ? x : edges.right;
        };
        runs.prepare();
        for (int32_t screen_row = top; screen_row <= bottom; ++screen_row) {
            const unsigned int gram_x = pixels::gram_x(static_cast<unsigned int>(screen_row));
            if (kBackground) {
                const port::SendRun run =
                    pixels::open_run_in_loop(cursor, static_cast<unsigned int>(first_x(high)), gram_x);
                for (int32_t c = high; c >= low; --c) {
                    const unsigned short color = (ink_bits >> c & 1u) != 0 ? ink : paper;
                    for (int32_t x = first_x(c), end = last_x(c); x <= end; ++x) bus::write_data_in_run(run, color);
                }
                bus::close_run(run);
                pixels::close_run_in_loop();
                continue;
            }
            // Each stretch of ink columns, from the last column to the first.
            for (int32_t c = high; c >= low;) {
                if ((ink_bits >> c & 1u) == 0) {
                    --c;
                    continue;
                }
                const int32_t stretch_high = c;
                while (c >= low && (ink_bits >> c & 1u) != 0) --c;
                const int32_t from = first_x(stretch_high), to = last_x(c + 1);
                const port::SendRun run = pixels::open_run_in_loop(cursor, static_cast<unsigned int>(from), gram_x);
                for (int32_t x = from; x <= to; ++x) bus::write_data_in_run(run, ink);
                bus::close_run(run);
                pixels::close_run_in_loop();
            }
        }
    }
}

// A word the data lines hold already, `n` (>= 0) times: its strobes alone, four a pass, the
// rest without a loop (a column of a small size is a word or two).
[[gnu::always_inline]] inline void write_again(int32_t n) {
    for (; n >= 4; n -= 4) {
        bus::write_data_again();
        bus::write_data_again();
        bus::write_data_again();
        bus::write_data_again();
    }
    if ((n & 2) != 0) {
        bus::write_data_again();
        bus::write_data_again();
    }
    if ((n & 1) != 0) bus::write_data_again();
}

// Effect 0 with the background and no slant: the glyph's cell, a rectangle, as one window
// block. Its screen rows go from the bottom up, each from the last column to the first,
// `size` words a column in its colour, each stretch of columns of one colour its word once
// and then its strobes alone. The same points in the same colours as the runs.
// kSize: the size when compiled (the usual small sizes, whose columns are then a fixed
// number of strobes), 0 for any.
template <int32_t kSize>
[[gnu::always_inline]] inline void paint_cell_block(const Paint& p) {
    const int32_t size = kSize != 0 ? kSize : p.size;
    const int32_t right = screen::pen_column() - p.pen_x;  // column 0's first point
    const int32_t columns = p.columns;
    const int64_t left = int64_t{right} - int64_t{columns - 1} * size;
    pixels::BlockCut cut;
    if (!pixels::open_screen_block(left, p.pen_y, int64_t{columns} * size, int64_t{persian::kGlyphRows} * size, cut))
        return;
    const uint32_t column_mask = (1u << p.columns) - 1;
    const unsigned short ink = static_cast<unsigned short>(p.ink), paper = static_cast<unsigned short>(p.paper);
    // The columns the part holds, from its left: glyph column `high` first, `first_width`
    // of its words, then full columns, the last one `last_width` wide.
    const int32_t skip = static_cast<int32_t>(cut.skip_columns);
    const int32_t high = columns - 1 - skip / size;
    const int32_t first_width = size - skip % size;
    const int32_t end = skip + static_cast<int32_t>(cut.columns);  // past the part, from the cell's left
    const int32_t low = columns - 1 - (end - 1) / size;
    const int32_t last_width = (end - 1) % size + 1;
    // The part's first line, counted from the cell's top row, its glyph row, and how many
    // lines of the part that glyph row still holds.
    const int32_t line_row = persian::kGlyphRows * size - 1 - static_cast<int32_t>(cut.skip_lines);
    int32_t glyph_row = line_row / size;
    int32_t left_in_row = line_row % size + 1;
    unsigned short on_lines = ((p.rows[glyph_row] & column_mask) >> high & 1u) != 0 ? ink : paper;
    const port::SendRun run = bus::write_data_opening_run(on_lines);
    int32_t written = 1;  // of the first stretch's words
    for (uint32_t line = 0;;) {
        const uint32_t bits = p.rows[glyph_row] & column_mask;
        // Bit c set: column c differs in colour from column c + 1, its left neighbour.
        const uint32_t changes = bits ^ (bits >> 1);
        const unsigned short high_color = (bits >> high & 1u) != 0 ? ink : paper;
        // The glyph row's lines of the part, each the same words.
        for (;;) {
            int32_t words = (high == low ? static_cast<int32_t>(cut.columns) : first_width) - written;
            written = 0;
            if (high_color != on_lines) {
                bus::write_data_in_run(run, high_color);
                on_lines = high_color;
                --words;
            }
            write_again(words);
            // The columns after the first, the last one `last_width` wide: most keep the
            // word of the one before, so that way runs straight on.
            for (int32_t c = high - 1; c > low; --c) {
                words = size;
                if ((changes >> c & 1u) != 0) [[unlikely]] {
                    const unsigned short color = (bits >> c & 1u) != 0 ? ink : paper;
                    if (color != on_lines) {
                        bus::write_data_in_run(run, color);
                        on_lines = color;
                        --words;
                    }
                }
                write_again(words);
            }
            if (low < high) {
                words = last_width;
                const unsigned short color = (bits >> low & 1u) != 0 ? ink : paper;
                if (color != on_lines) {
                    bus::write_data_in_run(run, color);
                    on_lines = color;
                    --words;
                }
                write_again(words);
            }
            if (++line == cut.lines) break;
            if (--left_in_row == 0) break;
        }
        if (line == cut.lines) break;
        --glyph_row;
        left_in_row = size;
    }
    bus::close_run(run);
    pixels::close_screen_block();
}

// The cell blocks, a function of its own per size (never inline, on a board that runs code
// from where it is stored as well), so that the frame under the bus steps is one copy's and
// the glyph's other ways keep theirs small.
[[gnu::noinline]] TFT32_RAMFUNC void paint_cell_block_1(const Paint& p) { paint_cell_block<1>(p); }
[[gnu::noinline]] TFT32_RAMFUNC void paint_cell_block_2(const Paint& p) { paint_cell_block<2>(p); }
[[gnu::noinline]] TFT32_RAMFUNC void paint_cell_block_3(const Paint& p) { paint_cell_block<3>(p); }
[[gnu::noinline]] TFT32_RAMFUNC void paint_cell_block_any(const Paint& p) { paint_cell_block<0>(p); }

// The plain glyph and the highlighted one, where the board runs code fastest. At size 1 a
// plain glyph's stretches of ink are short: point by point with the bus constants kept in
// registers it costs less than as runs, each with its address set and index.
TFT32_RAMFUNC void paint_unit(const Paint& p) { paint<int32_t, UnitStamp<ScreenEdges>, false>(p); }
TFT32_RAMFUNC void paint_plain_runs(const Paint& p) { paint_runs<false>(p); }
[[gnu::noinline]] TFT32_RAMFUNC void paint_slanted_highlighted_runs(const Paint& p) { paint_runs<true>(p); }
// Each way its own function (tail calls), so that the frames under the bus steps stay one
// way's.
void paint_highlighted(const Paint& p) {
    if (p.slant != 0) return paint_slanted_highlighted_runs(p);
    switch (p.size) {
        case 1: return paint_cell_block_1(p);
        case 2: return paint_cell_block_2(p);
        case 3: return paint_cell_block_3(p);
        default: return paint_cell_block_any(p);
    }
}

template <typename Coord, typename Stamp>
void paint_with(const Paint& p) {
    if (p.background) return paint_in_flash<Coord, Stamp, true>(p);
    return paint_in_flash<Coord, Stamp, false>(p);
}

void paint_rows(const Paint& p) {
    const bool block = p.brush_effect == 0;
    // A command-set controller has no address registers for the inline writes to keep, and
    // a turned screen's addresses are not the GRAM's: their glyphs take the variants that
    // call tftlcd_write_pixel.
    if (!pixels::loop_writes()) [[unlikely]] {
        if (block) return paint_with<int64_t, BlockStamp<int64_t>>(p);
        return paint_with<int64_t, BrushStamp<int64_t>>(p);
    }
    const bool in_32_bits = narrow(p.size) && narrow(p.slant) && narrow(p.pen_x) && narrow(p.pen_y);
    if (in_32_bits && block && p.background) return paint_highlighted(p);
    // A highlighted glyph before this one leaves the window on its cell (paint_highlighted);
    // the other ways write by address, which must lie inside the window.
    pixels::ensure_whole_window();
    if (in_32_bits) {
        if (block && p.size == 1 && clip::is_whole_screen()) return paint_unit(p);
        if (block && p.size == 1) return paint_in_flash<int32_t, UnitStamp<Edges>, false>(p);
        if (block) return paint_plain_runs(p);
        return paint_with<int32_t, BrushStamp<int32_t>>(p);
    }
    if (block) return paint_with<int64_t, BlockStamp<int64_t>>(p);
    return paint_with<int64_t, BrushStamp<int64_t>>(p);
}

// Outside the glyph loop: its 64-bit arithmetic stays out of the drawing's frames.
[[gnu::noinline]] void line_break(int size) {
    // 64-bit: 16 x size must not overflow whatever the size.
    const int64_t next = y_font + 16 * static_cast<int64_t>(size);
    x_font = x_base;
    y_font = next > screen::height() ? 0 : static_cast<int>(next);
}

int clamp_columns(int columns) { return columns < 0 ? 0 : columns > kColumnLimit ? kColumnLimit : columns; }

// Draws the glyph `rows` at the pen and advances it by its advance width. A mark (advance 0)
// draws the ink of its measured columns only, never the highlight, and leaves the pen.
void draw_rows(const uint32_t* rows, int size, int brush_effect, int slant) {
    const int letter_length = persian::advance_width(rows);
    const bool mark = letter_length == 0;
    const int columns = clamp_columns(mark ? persian::measuring_width(rows) : letter_length);
    glyph_paint = {rows, size, slant, x_font, y_font, font_color, static_cast<int>(highlight_color),
                   static_cast<uint8_t>(columns), highlight != 0 && !mark, brush_index(brush_effect)};
    paint_rows(glyph_paint);
    if (mark) return;
    // The glyph is complete before the test: one crossing the left edge stays where it is
    // and only the next glyph starts the new line.
    if (persian::passes_left_edge(x_font, size, letter_length, screen::width())) {
        line_break(size);
    } else {
        // Below WIDTH and at least x_font, so within int: the sum taken modulo 2^32 is exact.
        x_font = static_cast<int>(static_cast<unsigned int>(x_font) +
                                  static_cast<unsigned int>(size) * static_cast<unsigned int>(letter_length));
    }
}

// Draws glyph `index` at the pen and advances it. Indices without a glyph in the font draw
// the substitute box of glyphs.h (advance 8), so nothing outside the font is read.
void draw_glyph(u8 index, int size, int brush_effect, int slant) {
    draw_rows(persian::glyph_rows(index), size, brush_effect, slant);
}

}  // namespace

extern "C" {

void tftlcd_put_char(char character) { draw_glyph(static_cast<u8>(character), 1, 0, 0); }

void tftlcd_put_bold_char(char character, int size) {
    // A size below 1 draws nothing and leaves the pen where it is.
    if (size < 1) return;
    draw_glyph(static_cast<u8>(character), size, effect, italic);
}

}  // extern "C"

void persian::draw_glyph_rows(const uint32_t* rows, int size) {
    if (size < 1) return;
    draw_rows(rows != nullptr ? rows : persian::kMissingGlyph, size, effect, italic);
}

void persian::draw_glyph_rows_at(const uint32_t* rows, int columns, int size, int pen_x, int pen_y,
                                 bool paint_background) {
    if (size < 1) return;
    glyph_paint = {rows, size, italic, pen_x, pen_y, font_color, static_cast<int>(highlight_color),
                   static_cast<uint8_t>(clamp_columns(columns)), paint_background && highlight != 0, brush_index(effect)};
    paint_rows(glyph_paint);
}
