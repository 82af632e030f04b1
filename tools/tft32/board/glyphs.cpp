// `glyphs`: a sheet of a bitmap font of the Unicode text path (--font), or of both Persian glyph tables, each glyph drawn by the firmware's rasteriser
// on the simulated panel with its advance cell highlighted. First the 183 glyphs of
// font12x16 (tftlcd_put_bold_char), then the second table of the Unicode text path
// (persian::draw_glyph_rows; a mark over a pale beh, placed as the text path places it).
// Under each glyph: its number and every character and form the glyph map draws with it
// (code point in hex, then iso fin ini med, "all", "mark" or "digit"; for the ASCII glyphs the
// character itself and "digit" or "Latin"), written in the firmware's 6 x 12
// Latin font. The sheet is larger than the screen, so the panel draws a screen of glyph cells
// at a time and each cell is copied into the picture.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/tft32/common/controllers.h"
#include "board/host/host.h"
#include "fonts/unicode_glyphs.h"
#include "lcd.h"
#include "sim/output/image.h"
#include "tools/tft32/common/command.h"
#include "tools/tft32/board/unicode_text.h"
#include "unicode/font.h"
#include "unicode/glyph_map.h"

namespace {

constexpr const char* kName = "tft32 glyphs";
constexpr int kFontGlyphs = 183;
constexpr int kSheetColumns = 12;
constexpr int kPadding = 3;
constexpr int kLabelLine = 12;  // the 6 x 12 font
constexpr int kLabelChars = 12;  // "0626 ini/med"
constexpr int kTitleHeight = 20;

constexpr std::uint16_t kPaper = 0xFFFF;
constexpr std::uint16_t kInk = 0x0000;
constexpr std::uint16_t kCell = 0xCE79;      // the advance cell, so widths show
constexpr std::uint16_t kMarkBase = 0xAD55;  // the letter a mark is shown over
constexpr std::uint32_t kLabel = 0x00599E;
constexpr std::uint32_t kTitle = 0x000000;
constexpr char kMarkBaseGlyph = static_cast<char>(155);  // beh, isolated form

struct Options {
    std::string path;
    int size = 2;
    int scale = 2;
    std::string table = "both";
    std::string controller = "9325";
    std::string font;  // a bitmap font's sheet instead of the 12x16 tables
};

// One glyph of the sheet: where its rows come from and what is written under it.
struct Entry {
    int font_index = -1;              // font12x16 glyph, or -1
    const std::uint32_t* rows = nullptr;  // else these rows
    std::string number;
    std::vector<std::string> uses;    // "0628 iso/fin"
};

// Arabic-Indic and Persian digits: drawn alike in every position, so no form applies.
bool is_digit(char32_t cp) { return (cp >= 0x0660 && cp <= 0x0669) || (cp >= 0x06F0 && cp <= 0x06F9); }

std::string forms_text(unsigned forms, bool mark, bool digit) {
    if (mark) return "mark";
    if (digit) return "digit";
    if (forms == 0xF) return "all";
    static const char* const names[4] = {"iso", "fin", "ini", "med"};
    std::string text;
    for (int f = 0; f < 4; ++f)
        if (forms & (1u << f)) text += (text.empty() ? "" : "/") + std::string(names[f]);
    return text;
}

// For each row pointer the map returns, the characters and forms it is drawn for.
std::vector<std::string> uses_of(const std::uint32_t* rows) {
    std::vector<std::string> uses;
    for (int i = 0; i < unicode::glyph_map_code_point_count(); ++i) {
        const char32_t cp = unicode::glyph_map_code_point(i);
        const unsigned asked = unicode::glyph_map_forms(i);
        unsigned forms = 0;
        for (int f = 0; f < 4; ++f)
            if ((asked & (1u << f)) && unicode::glyph_rows_for(cp, static_cast<unicode::Form>(f)) == rows)
                forms |= 1u << f;
        if (forms == 0) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%04X %s", static_cast<unsigned>(cp),
                      forms_text(forms, unicode::is_mark_glyph(rows), is_digit(cp)).c_str());
        uses.emplace_back(text);
    }
    return uses;
}

std::vector<Entry> entries(const std::string& table) {
    std::vector<Entry> out;
    if (table != "unicode")
        for (int index = 0; index < kFontGlyphs; ++index) {
            Entry e;
            e.font_index = index;
            e.rows = font12x16[index];
            e.number = std::to_string(index);
            e.uses = uses_of(font12x16[index]);
            if (index >= 0x20 && index <= 0x7E) {
                // "0041 A Latin", "0037 7 digit": the character in the label's own font.
                char text[16];
                std::snprintf(text, sizeof text, "%04X %c %s", index, index,
                              index >= '0' && index <= '9' ? "digit" : "Latin");
                e.uses.insert(e.uses.begin(), text);
            }
            out.push_back(e);
        }
    if (table != "font12x16")
        for (int n = 0; n < fonts::kUnicodeGlyphCount; ++n) {
            Entry e;
            e.rows = fonts::unicode_glyphs[n];
            e.number = "U" + std::to_string(n);
            e.uses = uses_of(e.rows);
            out.push_back(e);
        }
    return out;
}

struct Geometry {
    int cell_w, cell_h;      // one sheet cell, labels included
    int box_w, box_h;        // the glyph's part of it, drawn on the panel
    int panel_cols, panel_rows;  // glyph boxes per panel screen
};

Geometry geometry(int size, int label_lines) {
    Geometry g{};
    g.box_w = 12 * size + 2 * kPadding;
    g.box_h = 16 * size + 2 * kPadding;
    g.cell_w = std::max(g.box_w, kLabelChars * 6 + 2 * kPadding);
    g.cell_h = g.box_h + label_lines * kLabelLine + kPadding;
    // x_font must stay at 0 or more: glyph column 0 is drawn at screen x 317 - x_font.
    g.panel_cols = 318 / g.box_w;
    g.panel_rows = 240 / g.box_h;
    return g;
}

// Draws the entry's glyph right-aligned in the box whose top left is on screen (left, top).
void draw_box(const Entry& e, int size, const Geometry& g, int left, int top) {
    const int glyph_right = left + g.box_w - kPadding - size;  // anchor of glyph column 0
    const int pen = 317 - glyph_right;
    tftlcd_text_highlight_color(kCell);
    tftlcd_text_highlight_on();
    if (e.font_index >= 0) {
        tftlcd_set_font_color(kInk);
        tftlcd_goto_xy(pen, top + kPadding);
        tftlcd_put_bold_char(static_cast<char>(e.font_index), size);
        return;
    }
    if (!unicode::is_mark_glyph(e.rows)) {
        tftlcd_set_font_color(kInk);
        tftlcd_goto_xy(pen, top + kPadding);
        persian::draw_glyph_rows(e.rows, size);
        return;
    }
    // A mark over the letter it would follow, as the text path places it.
    tftlcd_set_font_color(kMarkBase);
    tftlcd_goto_xy(pen, top + kPadding);
    tftlcd_put_bold_char(kMarkBaseGlyph, size);
    tftlcd_text_highlight_off();
    tftlcd_set_font_color(kInk);
    tftlcd_goto_xy(pen + size * unicode::mark_column_offset(font12x16[155], e.rows), top + kPadding);
    persian::draw_glyph_rows(e.rows, size);
}

void draw_text(sim::output::Image& image, const std::string& text, int left, int top, std::uint32_t color) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int code = static_cast<unsigned char>(text[i]);
        if (code < 0x20 || code > 0x7E) continue;
        for (int row = 0; row < 12; ++row)
            for (int bit = 0; bit < 6; ++bit)
                if ((asc2_1206[code - 0x20][row] >> bit) & 1u)
                    image.set(left + 6 * static_cast<int>(i) + bit, top + row, color);
    }
}

// The sheet of a bitmap font (--font): every glyph in its cell (painted, so advances show),
// drawn by the Unicode path's font calls; a mark over a pale beh as the path places it.
// Under each: the code point and form it is keyed by, and the character itself when it is
// printable ASCII.
int run_bitmap_font(const Options& options, const unicode::TextFont& font) {
    const fonts::BitmapFont& table = *font.bitmap;
    const int size = options.size;
    int widest = 1;
    for (int i = 0; i < table.glyph_count; ++i) widest = std::max(widest, static_cast<int>(table.glyphs[i].advance));
    const int box_w = std::max(widest + 6, table.em + 4) * size + 2 * kPadding;
    const int box_h = font.line_height() * size + 2 * kPadding;
    const int cell_w = std::max(box_w, 9 * 6 + 2 * kPadding), cell_h = box_h + 2 * kLabelLine + kPadding;
    const int columns = 16;
    const int panel_cols = 318 / box_w, panel_rows = 240 / box_h;
    if (panel_cols < 1 || panel_rows < 1) {
        std::fprintf(stderr, "%s: a cell of size %d does not fit on the screen\n", kName, size);
        return 2;
    }
    const int count = table.glyph_count;
    const int rows = (count + columns - 1) / columns;
    sim::output::Image sheet(columns * cell_w, kTitleHeight + rows * cell_h, sim::output::rgb565_to_rgb888(kPaper));
    const sim::panel::ControllerChoice choice = tft32::controller_choice(options.controller);
    sim::Machine machine(host_board(), choice);
    sim::CurrentMachine current(machine);
    host_bring_up();
    tftlcd_text_highlight_off();
    const int per_screen = panel_cols * panel_rows;
    for (int first = 0; first < count; first += per_screen) {
        tftlcd_fill(kPaper);
        const int last = std::min(count, first + per_screen);
        for (int i = first; i < last; ++i) {
            const int slot = i - first;
            const int left = (slot % panel_cols) * box_w, top = (slot / panel_cols) * box_h;
            const char32_t cp = table.keys[i] >> 2;
            const auto form = static_cast<unicode::Form>(table.keys[i] & 3);
            const fonts::BitmapGlyph& g = table.glyphs[i];
            const unicode::GlyphPaint ink{kInk, kCell, true};
            // Pen: the cell's right edge sits (3 em pixels) in from the box's right edge.
            const int advance = g.advance > 0 ? static_cast<int>(g.advance) : widest;
            const int right = left + box_w - kPadding - 3 * size;
            const int pen = 317 - right;
            if (g.advance > 0) {
                const unicode::GlyphAt at{cp, form, size, pen, top + kPadding, ink};
                font.ops->paint_cell(font, at, advance);
                font.ops->draw(font, at);
            } else {
                bool missing = false;
                const int beh = font.ops->advance(font, 0x0628, unicode::Form::isolated, missing);
                const unicode::GlyphAt base{0x0628, unicode::Form::isolated, size, pen, top + kPadding,
                                            unicode::GlyphPaint{kMarkBase, kCell, true}};
                font.ops->paint_cell(font, base, beh);
                font.ops->draw(font, base);
                const unicode::GlyphChar mark(cp, unicode::Form::isolated, unicode::GlyphKind::mark);
                unicode::GlyphAt over = base;
                over.paint = ink;
                font.ops->draw_marks(font, over, &mark, 1);
            }
        }
        for (int i = first; i < last; ++i) {
            const int slot = i - first;
            const int left = (slot % panel_cols) * box_w, box_top = (slot / panel_cols) * box_h;
            const int x0 = (i % columns) * cell_w + (cell_w - box_w), y0 = kTitleHeight + (i / columns) * cell_h;
            for (int y = 0; y < box_h; ++y)
                for (int x = 0; x < box_w; ++x)
                    sheet.set(x0 + x, y0 + y, sim::output::rgb565_to_rgb888(machine.panel().screen(left + x, box_top + y)));
        }
    }
    static const char* const kForms[] = {"", " fin", " ini", " med"};
    for (int i = 0; i < count; ++i) {
        const char32_t cp = table.keys[i] >> 2;
        char label[32];
        std::snprintf(label, sizeof label, "%04X%s", static_cast<unsigned>(cp), kForms[table.keys[i] & 3]);
        const int x = (i % columns) * cell_w + kPadding, y = kTitleHeight + (i / columns) * cell_h + box_h;
        draw_text(sheet, label, x, y, kTitle);
        if (cp >= 0x21 && cp <= 0x7E) draw_text(sheet, std::string("'") + static_cast<char>(cp) + "'", x, y + kLabelLine, kLabel);
        else if (table.glyphs[i].advance == 0) draw_text(sheet, "mark", x, y + kLabelLine, kLabel);
    }
    char title[160];
    std::snprintf(title, sizeof title, "%s: %d glyphs, %d px per em, %d bit%s a pixel, lines of %d rows (ascent %d, descent %d)",
                  options.font.c_str(), count, table.em, table.bits_per_pixel, table.bits_per_pixel > 1 ? "s" : "",
                  font.line_height(), table.ascent, table.descent);
    draw_text(sheet, title, kPadding, 4, kTitle);
    std::string error;
    if (!sim::output::write_png(options.path, sim::output::scaled(sheet, options.scale), error)) {
        std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
        return 1;
    }
    return 0;
}

int run(const Options& options) {
    if (!options.font.empty()) {
        std::string error;
        // A font file: its ASCII, Latin-1 and Arabic, at 16 px.
        std::string sample;
        for (char32_t cp = 0x20; cp < 0x700; ++cp) {
            if (cp > 0x7E && cp < 0xA0) continue;
            if (cp > 0xFF && cp < 0x600) continue;
            if (cp < 0x80) {
                sample += static_cast<char>(cp);
            } else {
                sample += static_cast<char>(0xC0 | cp >> 6);
                sample += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        const unicode::TextFont* font = tft32::text::font_named(options.font, 16, 1, {sample}, error);
        if (font == nullptr || font->bitmap == nullptr) {
            std::fprintf(stderr, "%s: --font: %s\n", kName, font ? "the 12x16 tables have their own sheet (no --font)" : error.c_str());
            return 2;
        }
        return run_bitmap_font(options, *font);
    }
    const sim::panel::ControllerChoice choice = tft32::controller_choice(options.controller);
    const std::vector<Entry> list = entries(options.table);
    std::size_t lines = 1;
    for (const Entry& e : list) lines = std::max(lines, 1 + e.uses.size());
    const Geometry g = geometry(options.size, static_cast<int>(lines));
    if (g.panel_cols < 1 || g.panel_rows < 1) {
        std::fprintf(stderr, "%s: a cell of size %d does not fit on the screen\n", kName, options.size);
        return 2;
    }
    sim::Machine machine(host_board(), choice);
    sim::CurrentMachine current(machine);
    host_bring_up();
    tftlcd_font_effect(0);
    tftlcd_italic_off();

    // Sheet places: each table starts a new row of cells under its title.
    struct Place {
        int left, top;
    };
    std::vector<Place> places;
    std::vector<std::pair<int, std::string>> titles;
    int top = 0, column = 0;
    bool in_second = false;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool second = list[i].font_index < 0;
        if (i == 0 || second != in_second) {
            if (column != 0) top += g.cell_h;
            column = 0;
            titles.emplace_back(top, second ? "Second table (fonts::unicode_glyphs), drawn by the glyph map"
                                            : "font12x16: glyph index, then what the glyph map draws with it");
            top += kTitleHeight;
            in_second = second;
        }
        places.push_back({column * g.cell_w, top});
        if (++column == kSheetColumns) {
            column = 0;
            top += g.cell_h;
        }
    }
    if (column != 0) top += g.cell_h;
    sim::output::Image sheet(kSheetColumns * g.cell_w, top, sim::output::rgb565_to_rgb888(kPaper));

    const int per_screen = g.panel_cols * g.panel_rows;
    const int count = static_cast<int>(list.size());
    for (int first = 0; first < count; first += per_screen) {
        tftlcd_fill(kPaper);
        const int last = std::min(count, first + per_screen);
        for (int i = first; i < last; ++i) {
            const int slot = i - first;
            draw_box(list[i], options.size, g, (slot % g.panel_cols) * g.box_w, (slot / g.panel_cols) * g.box_h);
        }
        for (int i = first; i < last; ++i) {
            const int slot = i - first;
            const int left = (slot % g.panel_cols) * g.box_w, box_top = (slot / g.panel_cols) * g.box_h;
            const int offset = g.cell_w - g.box_w;  // boxes sit at the right of their cells
            for (int y = 0; y < g.box_h; ++y)
                for (int x = 0; x < g.box_w; ++x)
                    sheet.set(places[i].left + offset + x, places[i].top + y,
                              sim::output::rgb565_to_rgb888(machine.panel().screen(left + x, box_top + y)));
        }
    }
    for (int i = 0; i < count; ++i) {
        int y = places[i].top + g.box_h;
        draw_text(sheet, list[i].number, places[i].left + kPadding, y, kTitle);
        for (const std::string& use : list[i].uses) draw_text(sheet, use, places[i].left + kPadding, y += kLabelLine, kLabel);
    }
    for (const auto& [y, text] : titles) draw_text(sheet, text, kPadding, y + 4, kTitle);

    std::string error;
    if (!sim::output::write_png(options.path, sim::output::scaled(sheet, options.scale), error)) {
        std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
        return 1;
    }
    return 0;
}

tft32::RegisterCommand registration{
    {"glyphs", tft32::summary_of("glyphs"),
     [](CLI::App& sub) {
         auto o = std::make_shared<Options>();
         sub.add_option("-o,--output", o->path, "PNG file to write")->required();
         sub.add_option("--size", o->size, "scale factor of the glyphs")->capture_default_str()->check(CLI::Range(1, 8));
         sub.add_option("--scale", o->scale, "pixels per sheet pixel in the PNG")->capture_default_str()->check(CLI::Range(1, 8));
         sub.add_option("--table", o->table, "font12x16, unicode or both")->capture_default_str()
             ->check(CLI::IsMember({"font12x16", "unicode", "both"}));
         sub.add_option("--font", o->font,
                        "instead, the sheet of a bitmap font of the Unicode path: noto-16, noto-16-smooth, noto-24, "
                        "noto-24-smooth, or a .ttf, .otf or .bdf file (its ASCII, Latin-1 and Arabic at 16 px)");
         tft32::add_controller_option(sub, o->controller, tft32::ControllerUse::drawing);
         return std::function<int()>([o] { return run(*o); });
     }}};

}  // namespace
