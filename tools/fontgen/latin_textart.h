// The three Latin fonts: their layouts, the reader of the text-art sources in fonts/latin/,
// the rules a source must keep, and the writer of the constant tables in Source/fonts/.
//
// Header-only so that the tests can drive the same reader and rules as `fontgen latin`.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/problems.h"

namespace fontgen::latin {

// A glyph whose ink must lie exactly on rows first..last, with ink on every one of them
// when `every_row` is set.
struct RowSpan {
    int code;
    int first;
    int last;
    bool every_row;
    const char* rule;
};

// Glyphs fixed row for row: the firmware's text operations and their tests rely on them.
struct FixedGlyph {
    int code;
    std::vector<std::uint32_t> rows;
};

struct FontSpec {
    std::string_view table;        // the C name of the table
    std::string_view source;       // file in fonts/latin/
    std::string_view output;       // file in Source/fonts/
    std::string_view description;  // for the generated file's head
    int width;
    int height;
    int first_code;
    int last_code;
    bool flat;                          // one flat int array (else [glyphs][rows] of bytes)
    std::vector<int> blank_rows;        // rows blank in every glyph
    int capital_top;                    // A-Z have their ink on exactly these rows
    int capital_bottom;
    int descender_bottom;               // g j p q y reach exactly this row
    std::vector<int> blank_glyphs;      // codes without any ink
    std::vector<RowSpan> spans;
    std::vector<FixedGlyph> fixed;
    std::vector<std::pair<int, int>> outline_filled;  // (outline, filled) symbol pairs

    int glyph_count() const { return last_code - first_code + 1; }
};

inline const std::array<FontSpec, 3>& fonts() {
    static const std::array<FontSpec, 3> table{{
        {"Font_24x16", "font_24x16.txt", "font_24x16.cpp",
         "16 x 24 grid-text font, codes 0x20-0x8F: 24 row entries a glyph from (code - 0x20) * 24,\n"
         "// the row pattern in bits 0-15 (bit 0 the leftmost pixel), bits 16-31 zero.",
         16, 24, 0x20, 0x8F, true, {0, 23}, 1, 17, 22, {0x20, 0x7F},
         {{'_', 17, 18, true, "the low line lies on rows 17 and 18"}},
         {{'A', {0x0000, 0x0380, 0x0380, 0x06C0, 0x06C0, 0x06C0, 0x0C60, 0x0C60, 0x1830, 0x1830, 0x1830, 0x3FF8,
                 0x3FF8, 0x701C, 0x600C, 0x600C, 0xC006, 0xC006, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000}}},
         {{0x80, 0x81}, {0x82, 0x83}, {0x84, 0x85}, {0x86, 0x87}, {0x88, 0x89}, {0x8A, 0x8B}, {0x8C, 0x8D},
          {0x8E, 0x8F}}},
        {"asc2_1206", "asc2_1206.txt", "asc2_1206.cpp",
         "6 x 12 small font, codes 0x20-0x7E: 12 row bytes a glyph, the row pattern in bits 0-5\n"
         "// (bit 0 the leftmost pixel), bits 6 and 7 zero.",
         6, 12, 0x20, 0x7E, false, {}, 2, 9, 11, {0x20},
         {{'|', 0, 11, true, "the vertical line spans rows 0 to 11"}},
         {{'A', {0x00, 0x00, 0x04, 0x04, 0x0C, 0x0A, 0x0A, 0x1E, 0x12, 0x33, 0x00, 0x00}}},
         {}},
        {"asc2_1608", "asc2_1608.txt", "asc2_1608.cpp",
         "8 x 16 small font, codes 0x20-0x7E: 16 row bytes a glyph, the row pattern in bits 0-7\n"
         "// (bit 0 the leftmost pixel).",
         8, 16, 0x20, 0x7E, false, {}, 3, 13, 15, {0x20},
         {{'|', 0, 15, true, "the vertical line spans rows 0 to 15"}},
         {{'A', {0x00, 0x00, 0x00, 0x08, 0x08, 0x18, 0x14, 0x14, 0x24, 0x3C, 0x22, 0x42, 0x42, 0xE7, 0x00, 0x00}}},
         {}},
    }};
    return table;
}

inline const FontSpec* find_font(std::string_view table) {
    for (const FontSpec& spec : fonts())
        if (spec.table == table) return &spec;
    return nullptr;
}

struct Glyph {
    int code = 0;
    std::string name;
    std::vector<std::uint32_t> rows;  // bit 0 the leftmost pixel
    int line = 0;                     // where its block starts in the source
};

struct Font {
    const FontSpec* spec = nullptr;
    std::vector<Glyph> glyphs;  // index code - first_code
};

using tools::Problems;

inline std::string hex_code(int code) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "0x%02X", code);
    return buffer;
}

// "glyph 0x41 'A'" for messages.
inline std::string glyph_label(int code) {
    std::string label = "glyph " + hex_code(code);
    if (code > 0x20 && code < 0x7F) label += std::string(" '") + static_cast<char>(code) + "'";
    return label;
}

namespace detail {

inline std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

inline std::optional<int> parse_int(std::string_view s, int base) {
    if (s.empty()) return std::nullopt;
    int value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        value = value * base + digit;
        if (value > 0xFFFF) return std::nullopt;
    }
    return value;
}

}  // namespace detail

// Reads a text-art source: comment lines start with ';'; each glyph is a line
// "glyph 0xNN [name]" followed by one line per row, "[row] |....#...|", '#' ink and '.'
// background, as seen from left to right. Glyphs come in code order, every code once.
inline Font read_font(const FontSpec& spec, std::string_view text, Problems& problems) {
    Font font{&spec, {}};
    int line_number = 0;
    Glyph* current = nullptr;
    bool stopped = false;  // after a fault in the glyph sequence, later glyphs are not checked
    auto finish = [&](int line) {
        if (current && static_cast<int>(current->rows.size()) != spec.height)
            problems.add(line, glyph_label(current->code) + " has " + std::to_string(current->rows.size()) +
                                   " rows, expected " + std::to_string(spec.height));
        current = nullptr;
    };
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++line_number;
        const std::string_view line = detail::trim(raw);
        if (line.empty() || line.front() == ';' || stopped) continue;
        if (line.substr(0, 6) == "glyph ") {
            finish(line_number);
            std::string_view rest = detail::trim(line.substr(6));
            const std::size_t space = rest.find(' ');
            const std::string_view code_text = rest.substr(0, space);
            const std::string_view name = space == std::string_view::npos ? "" : detail::trim(rest.substr(space));
            std::optional<int> code;
            if (code_text.size() > 2 && code_text[0] == '0' && (code_text[1] == 'x' || code_text[1] == 'X'))
                code = detail::parse_int(code_text.substr(2), 16);
            if (!code) {
                problems.add(line_number, "'" + std::string(code_text) + "' is not a glyph code (write 0xNN)");
                stopped = true;
                continue;
            }
            const int expected = spec.first_code + static_cast<int>(font.glyphs.size());
            if (*code != expected || expected > spec.last_code) {
                const std::string order = " (glyphs come in code order, every code from " +
                                          hex_code(spec.first_code) + " to " + hex_code(spec.last_code) + " once)";
                if (expected > spec.last_code)
                    problems.add(line_number, "found " + glyph_label(*code) + " after the last code " +
                                                  hex_code(spec.last_code) + order);
                else
                    problems.add(line_number, "found " + glyph_label(*code) + " where " + glyph_label(expected) +
                                                  " was expected" + order);
                stopped = true;
                continue;
            }
            font.glyphs.push_back({*code, std::string(name), {}, line_number});
            current = &font.glyphs.back();
            continue;
        }
        const std::size_t open = line.find('|');
        const std::size_t close = line.rfind('|');
        if (!current || open == std::string_view::npos || close == open) {
            problems.add(line_number, current ? "a row is written |....#...|, one character a pixel"
                                              : "a row before the first 'glyph 0xNN' line");
            continue;
        }
        const int row = static_cast<int>(current->rows.size());
        const std::string_view label = detail::trim(line.substr(0, open));
        if (!label.empty() && detail::parse_int(label, 10) != row) {
            problems.add(line_number, glyph_label(current->code) + ": row labelled '" + std::string(label) +
                                          "' is row " + std::to_string(row));
        }
        if (row >= spec.height) {
            problems.add(line_number, glyph_label(current->code) + " has more than " +
                                          std::to_string(spec.height) + " rows");
            current->rows.push_back(0);
            continue;
        }
        const std::string_view pixels = line.substr(open + 1, close - open - 1);
        std::uint32_t pattern = 0;
        if (static_cast<int>(pixels.size()) != spec.width) {
            problems.add(line_number, glyph_label(current->code) + ": row " + std::to_string(row) + " is " +
                                          std::to_string(pixels.size()) + " pixels wide, expected " +
                                          std::to_string(spec.width));
        } else {
            for (int x = 0; x < spec.width; ++x) {
                const char c = pixels[static_cast<std::size_t>(x)];
                if (c == '#') pattern |= 1u << x;
                else if (c != '.') {
                    problems.add(line_number, glyph_label(current->code) + ": row " + std::to_string(row) +
                                                  " has '" + std::string(1, c) + "'; pixels are '#' or '.'");
                    break;
                }
            }
        }
        current->rows.push_back(pattern);
    }
    finish(line_number);
    if (!stopped && static_cast<int>(font.glyphs.size()) < spec.glyph_count())
        problems.add(line_number, "the source ends before " +
                                      glyph_label(spec.first_code + static_cast<int>(font.glyphs.size())) +
                                      "; it needs every code from " + hex_code(spec.first_code) + " to " +
                                      hex_code(spec.last_code));
    return font;
}

// Ink rows of a glyph: the first and last row with ink, or nullopt for a blank glyph.
inline std::optional<std::pair<int, int>> ink_rows(const Glyph& glyph) {
    std::optional<std::pair<int, int>> span;
    for (int r = 0; r < static_cast<int>(glyph.rows.size()); ++r) {
        if (glyph.rows[static_cast<std::size_t>(r)] == 0) continue;
        if (!span) span = std::pair{r, r};
        span->second = r;
    }
    return span;
}

inline int ink_count(const Glyph& glyph) {
    int n = 0;
    for (std::uint32_t row : glyph.rows) n += __builtin_popcount(row);
    return n;
}

inline std::string rows_text(int first, int last) {
    return first == last ? "row " + std::to_string(first)
                         : "rows " + std::to_string(first) + "-" + std::to_string(last);
}

// The layout rules of the font; a source that breaks one is refused.
inline void check_rules(const Font& font, Problems& problems) {
    const FontSpec& spec = *font.spec;
    if (static_cast<int>(font.glyphs.size()) != spec.glyph_count()) return;  // already reported
    for (const Glyph& g : font.glyphs)
        if (static_cast<int>(g.rows.size()) != spec.height) return;
    auto glyph = [&](int code) -> const Glyph& {
        return font.glyphs[static_cast<std::size_t>(code - spec.first_code)];
    };
    auto is_blank = [&](int code) {
        return std::find(spec.blank_glyphs.begin(), spec.blank_glyphs.end(), code) != spec.blank_glyphs.end();
    };

    for (const Glyph& g : font.glyphs) {
        for (int row : spec.blank_rows)
            if (g.rows[static_cast<std::size_t>(row)] != 0)
                problems.add(g.line, glyph_label(g.code) + ": row " + std::to_string(row) +
                                         " must be blank in every glyph");
        const bool blank = !ink_rows(g);
        if (is_blank(g.code) && !blank) problems.add(g.line, glyph_label(g.code) + " must be blank");
        if (!is_blank(g.code) && blank) problems.add(g.line, glyph_label(g.code) + " has no ink");
    }
    for (int code = 'A'; code <= 'Z'; ++code) {
        const Glyph& g = glyph(code);
        const auto span = ink_rows(g);
        if (span && (span->first != spec.capital_top || span->second != spec.capital_bottom))
            problems.add(g.line, glyph_label(code) + ": capitals occupy " +
                                     rows_text(spec.capital_top, spec.capital_bottom) + ", its ink is on " +
                                     rows_text(span->first, span->second));
    }
    for (int code : {'g', 'j', 'p', 'q', 'y'}) {
        const Glyph& g = glyph(code);
        const auto span = ink_rows(g);
        if (span && span->second != spec.descender_bottom)
            problems.add(g.line, glyph_label(code) + ": descenders reach row " +
                                     std::to_string(spec.descender_bottom) + ", its ink ends on row " +
                                     std::to_string(span->second));
    }
    for (const RowSpan& rule : spec.spans) {
        const Glyph& g = glyph(rule.code);
        const auto span = ink_rows(g);
        bool ok = span && span->first == rule.first && span->second == rule.last;
        for (int r = rule.first; ok && rule.every_row && r <= rule.last; ++r)
            ok = g.rows[static_cast<std::size_t>(r)] != 0;
        if (!ok) problems.add(g.line, glyph_label(rule.code) + ": " + rule.rule);
    }
    for (const FixedGlyph& fixed : spec.fixed) {
        const Glyph& g = glyph(fixed.code);
        for (int r = 0; r < spec.height; ++r) {
            if (g.rows[static_cast<std::size_t>(r)] != fixed.rows[static_cast<std::size_t>(r)]) {
                char want[8];
                std::snprintf(want, sizeof want, "%0*X", spec.width > 8 ? 4 : 2,
                              static_cast<unsigned>(fixed.rows[static_cast<std::size_t>(r)]));
                problems.add(g.line, glyph_label(fixed.code) + " is fixed row for row: row " +
                                         std::to_string(r) + " must be " + want);
                break;
            }
        }
    }
    for (const auto& [outline_code, filled_code] : spec.outline_filled) {
        const Glyph& outline = glyph(outline_code);
        const Glyph& filled = glyph(filled_code);
        bool covered = true;
        for (int r = 0; r < spec.height; ++r)
            covered = covered && (outline.rows[static_cast<std::size_t>(r)] &
                                  ~filled.rows[static_cast<std::size_t>(r)]) == 0;
        if (!covered || ink_count(filled) <= ink_count(outline))
            problems.add(filled.line, glyph_label(filled_code) + ": a filled symbol covers its outline " +
                                          glyph_label(outline_code) + " and adds ink to it");
    }
}

// The generated C++ file of the table.
inline std::string write_table(const Font& font) {
    const FontSpec& spec = *font.spec;
    const int digits = spec.width > 8 ? 4 : 2;
    std::ostringstream out;
    out << "// generated by tools/fontgen from fonts/latin/" << spec.source << ", do not edit.\n"
        << "// " << spec.description << "\n"
        << "#include \"fonts/fonts.h\"\n\n";
    const int count = spec.glyph_count();
    if (spec.flat)
        out << "extern \"C\" constexpr int " << spec.table << "[" << count * spec.height << "] = {\n";
    else
        out << "extern \"C\" constexpr unsigned char " << spec.table << "[" << count << "][" << spec.height
            << "] = {\n";
    char value[16];
    for (const Glyph& g : font.glyphs) {
        std::string name = g.name;
        while (!name.empty() && name.back() == '\\') name.pop_back();  // no line splice in a comment
        out << "    // " << hex_code(g.code) << (name.empty() ? "" : " ") << name << "\n    ";
        if (!spec.flat) out << "{";
        for (int r = 0; r < spec.height; ++r) {
            std::snprintf(value, sizeof value, "0x%0*X", digits, static_cast<unsigned>(g.rows[static_cast<std::size_t>(r)]));
            out << value;
            if (r + 1 < spec.height) out << (spec.flat && r == 11 ? ",\n    " : ", ");
        }
        out << (spec.flat ? ",\n" : "},\n");
    }
    out << "};\n\n";

    // Invariants the text operations rely on, checked by the compiler.
    const std::string t(spec.table);
    const std::string rows = std::to_string(spec.height);
    const std::string first = hex_code(spec.first_code);
    out << "namespace {\n\n";
    if (spec.flat) {
        out << "constexpr int row_of(int code, int row) { return " << t << "[(code - " << first << ") * " << rows
            << " + row]; }\n";
    } else {
        out << "constexpr int row_of(int code, int row) { return " << t << "[code - " << first << "][row]; }\n";
    }
    out << "\nconstexpr bool blank(int code) {\n"
        << "    for (int row = 0; row < " << rows << "; ++row)\n"
        << "        if (row_of(code, row) != 0) return false;\n"
        << "    return true;\n}\n\n"
        << "constexpr bool within_cell() {\n"
        << "    for (int code = " << first << "; code <= " << hex_code(spec.last_code) << "; ++code)\n"
        << "        for (int row = 0; row < " << rows << "; ++row)\n"
        << "            if ((row_of(code, row) & ~" << hex_code((1 << spec.width) - 1) << ") != 0) return false;\n"
        << "    return true;\n}\n\n";
    if (!spec.blank_rows.empty()) {
        out << "constexpr bool rows_blank_everywhere() {\n"
            << "    for (int code = " << first << "; code <= " << hex_code(spec.last_code) << "; ++code)\n"
            << "        if (";
        for (std::size_t i = 0; i < spec.blank_rows.size(); ++i)
            out << (i ? " || " : "") << "row_of(code, " << spec.blank_rows[i] << ") != 0";
        out << ") return false;\n    return true;\n}\n\n";
    }
    out << "}  // namespace\n\n";
    if (spec.flat)
        out << "static_assert(sizeof(" << t << ") / sizeof(" << t << "[0]) == " << count << " * " << rows
            << ", \"" << count << " glyphs of " << rows << " rows\");\n";
    else
        out << "static_assert(sizeof(" << t << ") == " << count << " * " << rows << ", \"" << count
            << " glyphs of " << rows << " one-byte rows\");\n";
    out << "static_assert(within_cell(), \"row patterns stay within the " << spec.width << " pixels of the cell\");\n";
    if (!spec.blank_rows.empty())
        out << "static_assert(rows_blank_everywhere(), \"rows kept blank in every glyph\");\n";
    for (int code : spec.blank_glyphs)
        out << "static_assert(blank(" << hex_code(code) << "), \"" << glyph_label(code) << " is blank\");\n";
    return out.str();
}

}  // namespace fontgen::latin
