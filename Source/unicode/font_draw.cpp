// The bitmap fonts of the Unicode text path (tables made by `tft32 font`): glyphs by joining
// form, their ink at the pen, anti-aliased ink blended against the painted background,
// marks over or under their letter, and the missing-glyph box.
#include "unicode/font.h"

#include "board/code_placement.h"
#include "driver/pixels.h"
#include "persian/attributes.h"
#include "types.h"

namespace unicode {
namespace {

using fonts::BitmapFont;
using fonts::BitmapGlyph;

// The glyph drawn for `cp` in `form`: the font's glyph of that form, else the form drawn in
// its place (medial: final; initial and final: isolated), else the isolated glyph.
const BitmapGlyph* find_form(const BitmapFont& font, char32_t cp, Form form) {
    const unsigned f = static_cast<unsigned>(form);
    if (f > 3) return nullptr;
    if (const BitmapGlyph* g = fonts::find_glyph(font, fonts::glyph_key(cp, f))) return g;
    if (form == Form::medial)
        if (const BitmapGlyph* g = fonts::find_glyph(font, fonts::glyph_key(cp, static_cast<unsigned>(Form::final))))
            return g;
    return form == Form::isolated ? nullptr : fonts::find_glyph(font, fonts::glyph_key(cp, 0));
}

// The missing-glyph box: a hollow rectangle of a capital's height in a cell of half an em.
int box_advance(const BitmapFont& font) { return font.em / 2 > 3 ? font.em / 2 : 3; }
int box_height(const BitmapFont& font) { return font.em * 7 / 10 > 2 ? font.em * 7 / 10 : 2; }

// RGB565 `ink` over `paper` at `value` of `full`.
int blend(int ink, int paper, unsigned value, unsigned full) {
    if (value >= full) return ink;
    const int a = static_cast<int>(value), n = static_cast<int>(full);
    auto channel = [&](int shift, int mask) {
        const int i = (ink >> shift) & mask, p = (paper >> shift) & mask;
        return ((p + ((i - p) * a + (i > p ? n / 2 : -n / 2)) / n) & mask) << shift;
    };
    return channel(11, 0x1F) | channel(5, 0x3F) | channel(0, 0x1F);
}

// A size x size block with its top left at (x, y), only its part on the screen.
void block(int x, int y, int size, int color) {
    for (int dx = 0; dx < size; ++dx) {
        const int px = x + dx;
        if (px < 0 || px >= screen::width()) continue;
        for (int dy = 0; dy < size; ++dy) {
            const int py = y + dy;
            if (py >= 0 && py < screen::height()) tftlcd_write_pixel(static_cast<unsigned>(px), static_cast<unsigned>(py), color);
        }
    }
}

// The screen column of the cell's left edge for a glyph of `advance` at the pen.
int cell_left(int pen_x, int advance, int size) { return screen::pen_column() - pen_x - advance * size + 1; }

// The ink of `glyph` at size 1 with its box's top left at screen (x, y): the glyph's hot
// path. Its pixels are read in their order (rows follow each other unpadded), each a pixel
// write inline, the cursor registers looked up once a glyph and the GRAM X once a row, rows
// and columns off the clip rectangle passed over (as the Persian rasteriser's size-1 stamp
// does).
// From SRAM on the SAM7X.
TFT32_RAMFUNC void draw_ink_unit(const BitmapFont& font, const BitmapGlyph& glyph, int x, int y,
                                 const GlyphPaint& paint) {
    pixels::ensure_whole_window();  // its writes by address must lie inside the window
    const window::CursorRegisters cursor = window::cursor_registers();
    const unsigned bpp = font.bits_per_pixel;
    const unsigned full = (1u << bpp) - 1;
    const int ink = paint.ink, paper = paint.paper;
    const bool background = paint.background;
    const InkLayer layer = paint.layer;
    const int left = clip::area.left, right = clip::right(), top = clip::area.top, bottom = clip::bottom();
    const uint8_t* next = font.bitmaps + glyph.bitmap;
    unsigned byte = 0, bits = 0;  // the byte being read and how many of its bits are left
    for (int r = 0; r < glyph.height; ++r) {
        const int py = y + r;
        const bool on_screen = py >= top && py <= bottom;  // inside the clip rectangle's rows
        const unsigned gram_x = pixels::gram_x(static_cast<unsigned>(py));
        for (int c = 0; c < glyph.width; ++c) {
            if (bits == 0) {
                byte = *next++;
                bits = 8;
            }
            bits -= bpp;
            const unsigned value = (byte >> bits) & full;
            if (value == 0 || !on_screen) continue;
            const int px = x + c;
            if (px < left || px > right) continue;
            const bool strong = value * 2 >= full;
            if ((layer == InkLayer::faint && strong) || (layer == InkLayer::strong && !strong)) continue;
            int color = ink;
            if (background)
                color = value >= full ? ink : blend(ink, paper, value, full);
            else if (!strong)
                continue;  // without a known background, faint edges are left out
            pixels::write_pixel_in_loop(cursor, static_cast<unsigned>(px), gram_x, color);
        }
    }
}

// The same without a background: the pixels of at least half ink, in the ink colour, each
// stretch of them along a row one run (the row addressed with the first, then each a
// column's register write, the index and its words: four strobes for a lone pixel, where a
// point write takes six), cut to the clip rectangle.
// Apart, so that its loop keeps the few values it needs (and the bus constants) in registers.
TFT32_RAMFUNC void draw_ink_unit_transparent(const BitmapFont& font, const BitmapGlyph& glyph, int x, int y,
                                             int ink) {
    // A command-set controller has no address registers to keep, and a turned screen's rows
    // are not the GRAM's: their runs go whole, mapped.
    const bool by_commands = !pixels::loop_writes();
    const window::CursorRegisters cursor = by_commands ? window::CursorRegisters{} : window::cursor_registers();
    const int left = clip::area.left, right = clip::right(), top = clip::area.top, bottom = clip::bottom();
    pixels::RowRuns runs;  // the entry mode switched before the first run, back at the end
    const unsigned short word = static_cast<unsigned short>(ink);
    const unsigned bpp = font.bits_per_pixel;
    const unsigned full = (1u << bpp) - 1;
    const unsigned half = (full + 1) / 2;  // the least value of at least half ink
    const uint8_t* const box = font.bitmaps + glyph.bitmap;
    const int width = glyph.width;
    for (int r = 0; r < glyph.height; ++r) {
        const int py = y + r;
        if (py < top || py > bottom) continue;  // rows are not padded: the next is found by its place
        const unsigned gram_x = pixels::gram_x(static_cast<unsigned>(py));
        bool row_set = false;  // the row addressed by a run of it
        // The row in pieces of up to 32 columns, each as bits (its first column the top bit).
        for (int from_column = 0; from_column < width; from_column += 32) {
            const int columns = width - from_column < 32 ? width - from_column : 32;
            unsigned bit = (static_cast<unsigned>(r) * static_cast<unsigned>(width) + static_cast<unsigned>(from_column)) * bpp;
            uint32_t strong = 0;
            if (bpp == 1) {
                // A byte's bits at a time.
                for (int left_to_read = columns; left_to_read > 0;) {
                    const unsigned offset = bit & 7u;
                    const unsigned take = 8 - offset < static_cast<unsigned>(left_to_read) ? 8 - offset : static_cast<unsigned>(left_to_read);
                    strong = strong << take | (static_cast<unsigned>(box[bit >> 3]) >> (8 - offset - take) & ((1u << take) - 1));
                    bit += take;
                    left_to_read -= static_cast<int>(take);
                }
            } else {
                for (int c = 0; c < columns; ++c, bit += bpp)
                    strong = strong << 1 | (((static_cast<unsigned>(box[bit >> 3]) >> (8 - bpp - (bit & 7u))) & full) >= half ? 1u : 0u);
            }
            strong <<= 32 - columns;
            // Each stretch of strong pixels, cut to the clip rectangle, as a run.
            int c = x + from_column;
            while (strong != 0) {
                while ((strong & 0x80000000u) == 0) {
                    strong <<= 1;
                    ++c;
                }
                int from = c;
                while ((strong & 0x80000000u) != 0) {
                    strong <<= 1;
                    ++c;
                }
                int to = c - 1;
                if (from < left) from = left;
                if (to > right) to = right;
                if (from > to) continue;
                if (by_commands) [[unlikely]] {
                    runs.fill(from, to, py, word);
                    continue;
                }
                runs.prepare();
                // The row's first run addresses the row too; the others their column alone.
                const port::SendRun run = row_set
                                              ? pixels::open_run_on_row_in_loop(cursor, static_cast<unsigned>(from))
                                              : pixels::open_run_in_loop(cursor, static_cast<unsigned>(from), gram_x);
                row_set = true;
                bus::write_data_in_run(run, word);
                for (int n = to - from; n > 0; --n) bus::write_data_again();
                bus::close_run(run);
                pixels::close_run_in_loop();
            }
        }
    }
}

// Draws `glyph`'s ink with its box's top left at screen (x, y), each pixel a size x size block.
void draw_ink(const BitmapFont& font, const BitmapGlyph& glyph, int x, int y, int size, const GlyphPaint& paint) {
    const unsigned full = (1u << font.bits_per_pixel) - 1;
    // Cheap rejection of glyphs wholly off the screen.
    if (x >= screen::width() || y >= screen::height() || x + glyph.width * size <= 0 || y + glyph.height * size <= 0)
        return;
    if (size == 1 && !paint.background) return draw_ink_unit_transparent(font, glyph, x, y, paint.ink);
    // The inline writes keep a register-indexed controller's address registers, upright: on a
    // command-set controller or a turned screen the blended pixels go through
    // tftlcd_write_pixel, as at the other sizes.
    if (size == 1 && pixels::loop_writes()) return draw_ink_unit(font, glyph, x, y, paint);
    for (int r = 0; r < glyph.height; ++r) {
        const int py = y + r * size;
        if (py + size <= 0 || py >= screen::height()) continue;
        for (int c = 0; c < glyph.width; ++c) {
            const unsigned value = fonts::glyph_pixel(font, glyph, c, r);
            if (value == 0) continue;
            const bool strong = value * 2 >= full;
            if ((paint.layer == InkLayer::faint && strong) || (paint.layer == InkLayer::strong && !strong)) continue;
            int color = paint.ink;
            if (paint.background)
                color = blend(paint.ink, paint.paper, value, full);
            else if (!strong)
                continue;  // without a known background, faint edges are left out
            block(x + c * size, py, size, color);
        }
    }
}

void draw_box(const BitmapFont& font, int left, int y, int size, int color) {
    const int width = box_advance(font) - 2, height = box_height(font);
    const int top = y + (font.ascent - height) * size;
    for (int c = 0; c < width; ++c) {
        block(left + (1 + c) * size, top, size, color);
        block(left + (1 + c) * size, top + (height - 1) * size, size, color);
    }
    for (int r = 1; r + 1 < height; ++r) {
        block(left + size, top + r * size, size, color);
        block(left + width * size, top + r * size, size, color);
    }
}

int bitmap_advance(const TextFont& font, char32_t cp, Form form, bool& missing) {
    const BitmapGlyph* g = find_form(*font.bitmap, cp, form);
    missing = g == nullptr;
    return g != nullptr ? static_cast<int>(g->advance) : box_advance(*font.bitmap);
}

void bitmap_draw(const TextFont& font, const GlyphAt& at) {
    const int size = at.size, pen_x = at.pen_x, y = at.y;
    const GlyphPaint& paint = at.paint;
    if (size < 1) return;
    const BitmapFont& f = *font.bitmap;
    const BitmapGlyph* g = find_form(f, at.cp, at.form);
    if (g == nullptr) {
        draw_box(f, cell_left(pen_x, box_advance(f), size), y, size, paint.ink);
        return;
    }
    const int left = cell_left(pen_x, static_cast<int>(g->advance), size) + g->left * size;
    draw_ink(f, *g, left, y + (f.ascent - g->top) * size, size, paint);
}

// Marks stand over (or under) the ink of their letter, centred on it, one row clear of it;
// each further mark on that side stands over (or under) the one before.
void bitmap_draw_marks(const TextFont& font, const GlyphAt& base, const GlyphChar* marks, int count) {
    const int size = base.size, pen_x = base.pen_x, y = base.y;
    const GlyphPaint& paint = base.paint;
    if (size < 1) return;
    const BitmapFont& f = *font.bitmap;
    const BitmapGlyph* g = find_form(f, base.cp, base.form);
    // The letter's ink box, in the font's pixels: columns from the cell's left, rows as `top`.
    int advance = box_advance(f), ink_left = 1, ink_width = advance - 2, above = box_height(f), below = 1;
    if (g != nullptr) {
        advance = static_cast<int>(g->advance);
        ink_left = g->left;
        ink_width = g->width;
        above = g->width > 0 ? g->top : f.ascent / 2;
        below = g->width > 0 ? g->top - g->height + 1 : f.ascent / 2;
    }
    const int left = cell_left(pen_x, advance, size);
    for (int k = 0; k < count; ++k) {
        const BitmapGlyph* m = find_form(f, marks[k].code_point(), Form::isolated);
        if (m == nullptr || m->width == 0) continue;
        int top;
        if (2 * m->top - m->height + 1 > 0) {  // the mark's middle is above the baseline
            top = above + 1 + m->height;
            above = top;
        } else {
            top = below - 2;
            below = top - m->height + 1;
        }
        const int column = ink_left + (ink_width - m->width) / 2;
        draw_ink(f, *m, left + column * size, y + (f.ascent - top) * size, size, paint);
    }
}

// The cell at size 1: a rectangle of paper, cut to the clip rectangle.
void paint_cell_unit(int left, int top, int width, int height, int paper) {
    pixels::fill_area(left, top, left + width - 1, top + height - 1, static_cast<unsigned short>(paper));
}

void bitmap_paint_cell(const TextFont& font, const GlyphAt& at, int advance) {
    const int size = at.size, left = cell_left(at.pen_x, advance, size);
    if (size == 1) {
        paint_cell_unit(left, at.y, advance, font.line_height(), at.paint.paper);
        return;
    }
    for (int r = 0, rows = font.line_height(); r < rows; ++r)
        for (int c = 0; c < advance; ++c) block(left + c * size, at.y + r * size, size, at.paint.paper);
}

}  // namespace

constinit const FontOps kBitmapFontOps = {bitmap_advance, bitmap_draw, bitmap_draw_marks, bitmap_paint_cell};

int draw_font_text(int x, int y, const char* text, int length, const TextFont& font, int color, int background,
                   int size) {
    if (text == nullptr || size < 1) return x;
    const bool paper = background >= 0 && background <= 0xFFFF;
    const GlyphPaint paint{color, paper ? background : 0, paper};
    // The 12x16 tables draw in the attributes' colours: these, for this call.
    const int saved_ink = font_color;
    const unsigned int saved_paper = highlight_color;
    const char saved_highlight = highlight;
    font_color = color;
    highlight_color = static_cast<unsigned int>(paint.paper);
    highlight = paper ? 1 : 0;
    for (int at = 0; at < length;) {
        const Decoded d = decode_utf8(text + at, length - at);
        at += d.length;
        if (draws_nothing(d.code_point)) continue;
        bool missing = false;
        const int advance = font.ops->advance(font, d.code_point, Form::isolated, missing);
        const GlyphAt glyph{d.code_point, Form::isolated, size, screen::pen_column() - (x + advance * size - 1), y,
                            paint};
        if (paper && font.ops->paint_cell) font.ops->paint_cell(font, glyph, advance);
        font.ops->draw(font, glyph);
        x += advance * size;
        if (x > screen::width()) break;
    }
    font_color = saved_ink;
    highlight_color = saved_paper;
    highlight = saved_highlight;
    return x;
}

}  // namespace unicode

extern "C" int tftlcd_font_puts(int x, int y, const char* text, int color, int background) {
    if (text == nullptr) return x;
    int length = 0;
    while (text[length] != 0) ++length;
    return unicode::draw_font_text(x, y, text, length, unicode::selected_text_font(), color, background);
}
