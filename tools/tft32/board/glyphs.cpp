// `glyphs`: a sheet of both Persian glyph tables, each glyph drawn by the firmware's rasteriser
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

int run(const Options& options) {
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
         tft32::add_controller_option(sub, o->controller, tft32::ControllerUse::drawing);
         return std::function<int()>([o] { return run(*o); });
     }}};

}  // namespace
