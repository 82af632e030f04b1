// The mixed Persian/Latin 12x16 font and its joining table: the reference inventory,
// the readers of the text-art sources in fonts/persian/, the rules a source must keep,
// and the writers of the constant tables in Source/fonts/.
//
// Header-only so that the tests can drive the same reader and rules as `fontgen persian`.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/common/problems.h"

namespace fontgen::persian {

inline constexpr int kGlyphCount = 183;
inline constexpr int kRows = 16;
inline constexpr int kMaxWidth = 12;
// Persian letters stand on this row: their joining strokes lie on it.
inline constexpr int kBaselineRow = 10;
// ASCII capitals keep to these rows, so that Latin and Persian text share one line.
inline constexpr int kCapitalTop = 2;
inline constexpr int kCapitalBottom = 11;

inline constexpr int kFirstJoiningCode = 188;
inline constexpr int kJoiningRows = 50;

enum class Kind { Letter, Digit, Punctuation, Space, Ascii };

// Where a letter form meets its neighbours on the baseline row. The form that joins the
// letter before it (drawn to its right) needs ink at column 0; the form that joins the
// letter after it needs ink at its leftmost measured column.
enum class Joins { None, Right, Left, Both };

struct InventoryEntry {
    std::string name;
    int advance = 0;
    int measure = 0;
    Kind kind = Kind::Letter;
    Joins joins = Joins::None;
};

// The glyph inventory: index, content and both widths. The line layout breaks lines and
// moves the pen by these widths, so a source cannot change them.
inline const std::array<InventoryEntry, kGlyphCount>& inventory() {
    static const std::array<InventoryEntry, kGlyphCount> table = [] {
        std::array<InventoryEntry, kGlyphCount> t{};
        auto letter = [&](int index, const char* name, int advance, int measure, Joins joins) {
            t[index] = {name, advance, measure, Kind::Letter, joins};
        };
        using J = Joins;
        letter(0, "alef, final form", 6, 6, J::Right);
        letter(1, "gaf, initial and medial form", 5, 5, J::Both);
        letter(2, "alef with madda, final form", 6, 6, J::Right);
        letter(3, "peh, initial and medial form", 4, 4, J::Both);
        letter(4, "beh, initial and medial form", 4, 4, J::Both);
        letter(5, "teh, initial and medial form", 4, 4, J::Both);
        letter(6, "theh, initial and medial form", 4, 4, J::Both);
        letter(7, "jeem, initial and medial form", 8, 8, J::Both);
        letter(8, "jeem, final form", 9, 9, J::Right);
        letter(9, "hah, initial and medial form", 8, 8, J::Both);
        letter(10, "hah, final form", 9, 9, J::Right);
        letter(11, "khah, initial and medial form", 8, 8, J::Both);
        letter(12, "khah, final form", 9, 9, J::Right);
        letter(13, "heh, initial form", 9, 9, J::Left);
        letter(14, "sheen, initial and medial form", 9, 9, J::Both);
        letter(15, "sad, initial and medial form", 11, 11, J::Both);
        static const char* const digit_names[10] = {"zero", "one", "two",   "three", "four",
                                                    "five", "six", "seven", "eight", "nine"};
        static const int digit_measures[10] = {3, 2, 5, 6, 7, 7, 6, 7, 7, 5};
        for (int d = 0; d < 10; ++d)
            t[16 + d] = {std::string("Persian digit ") + digit_names[d], digit_measures[d] + 1,
                         digit_measures[d], Kind::Digit, J::None};
        letter(26, "dad, initial and medial form", 11, 11, J::Both);
        letter(27, "ain, initial form", 6, 6, J::Left);
        t[28] = {"a 2x2 dot at mid height", 4, 4, Kind::Punctuation, J::None};
        t[29] = {"Arabic comma", 4, 4, Kind::Punctuation, J::None};
        t[30] = {"a comma at mid height", 4, 4, Kind::Punctuation, J::None};
        t[31] = {"Arabic semicolon", 4, 4, Kind::Punctuation, J::None};
        t[32] = {"space", 4, 4, Kind::Space, J::None};
        for (int c = 33; c <= 126; ++c)
            t[c] = {std::string("ASCII '") + static_cast<char>(c) + "'", 8, 8, Kind::Ascii, J::None};
        letter(127, "ghain, final form", 7, 7, J::Right);
        letter(128, "feh, initial and medial form", 5, 5, J::Both);
        letter(129, "peh, isolated and final form", 8, 8, J::Right);
        letter(130, "meem, initial and medial form", 7, 7, J::Both);
        letter(131, "qaf, initial and medial form", 5, 5, J::Both);
        letter(132, "ghain, medial form", 6, 6, J::Both);
        letter(133, "ghain, initial form", 6, 6, J::Left);
        letter(134, "lam, initial and medial form", 4, 4, J::Both);
        letter(135, "noon, initial and medial form", 4, 4, J::Both);
        letter(136, "ain, medial form", 6, 6, J::Both);
        letter(137, "ain, final form", 7, 7, J::Right);
        letter(138, "seen, initial and medial form", 9, 9, J::Both);
        letter(139, "heh, final form", 8, 8, J::Right);
        letter(140, "kaf (keheh shape), initial and medial form", 5, 5, J::Both);
        letter(141, "tcheh, isolated form", 8, 8, J::None);
        letter(142, "jeh, all forms", 6, 6, J::Right);
        letter(143, "yeh, initial and medial form", 4, 4, J::Both);
        letter(144, "gaf, isolated and final form", 9, 9, J::Right);
        letter(145, "heh, medial form", 8, 8, J::Both);
        letter(146, "yeh, final form", 8, 8, J::Right);
        letter(147, "tcheh, initial and medial form", 8, 8, J::Both);
        letter(148, "tcheh, final form", 9, 9, J::Right);
        letter(149, "lam-alef ligature", 8, 8, J::None);
        letter(150, "yeh with hamza, initial and medial form", 4, 4, J::Both);
        letter(151, "lam-alef ligature, final form", 7, 7, J::Right);
        letter(152, "hamza", 4, 4, J::None);
        letter(153, "alef with madda, isolated form", 6, 6, J::None);
        letter(154, "alef, isolated form", 3, 1, J::None);
        letter(155, "beh, isolated and final form", 8, 8, J::Right);
        letter(156, "teh, isolated and final form", 8, 8, J::Right);
        letter(157, "theh, isolated and final form", 8, 8, J::Right);
        letter(158, "jeem, isolated form", 8, 8, J::None);
        letter(159, "hah, isolated form", 8, 8, J::None);
        letter(160, "khah, isolated form", 8, 8, J::None);
        letter(161, "dal, all forms", 5, 4, J::Right);
        letter(162, "thal, all forms", 5, 4, J::Right);
        letter(163, "reh, all forms", 7, 6, J::Right);
        letter(164, "zain, all forms", 7, 6, J::Right);
        letter(165, "seen, isolated and final form", 12, 12, J::Right);
        letter(166, "sheen, isolated and final form", 12, 12, J::Right);
        letter(167, "sad, isolated and final form", 12, 12, J::Right);
        letter(168, "dad, isolated and final form", 12, 12, J::Right);
        letter(169, "tah, all forms", 8, 8, J::Both);
        letter(170, "zah, all forms", 8, 8, J::Both);
        letter(171, "ain, isolated form", 7, 7, J::None);
        letter(172, "ghain, isolated form", 7, 7, J::None);
        letter(173, "tatweel", 3, 3, J::Both);
        letter(174, "feh, isolated and final form", 10, 10, J::Right);
        letter(175, "qaf, isolated and final form", 8, 8, J::Right);
        letter(176, "kaf (keheh shape), isolated and final form", 8, 8, J::Right);
        letter(177, "lam, isolated and final form", 7, 7, J::Right);
        letter(178, "meem, isolated and final form", 6, 6, J::Right);
        letter(179, "noon, isolated and final form", 8, 8, J::Right);
        letter(180, "heh, isolated form", 5, 5, J::None);
        letter(181, "waw, all forms", 7, 6, J::Right);
        letter(182, "yeh, isolated form", 9, 9, J::None);
        return t;
    }();
    return table;
}

// Glyphs whose rows are fixed word for word: other parts of the firmware and its tests
// rely on these pictures.
struct FixedGlyph {
    int index;
    std::array<std::uint32_t, kRows> rows;
};

inline const std::array<FixedGlyph, 3>& fixed_glyphs() {
    static const std::array<FixedGlyph, 3> table{{
        {154,
         {0x3000, 0x1000, 0x1000, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1000,
          0x1000, 0x1000, 0x1000, 0x1000}},
        {0,
         {0x6000, 0x6000, 0x6000, 0x6004, 0x6004, 0x6004, 0x6004, 0x6004, 0x6004, 0x6004, 0x6003, 0x6000,
          0x6000, 0x6000, 0x6000, 0x6000}},
        {65,
         {0x8000, 0x8000, 0x8008, 0x801C, 0x8036, 0x8063, 0x8063, 0x8063, 0x807F, 0x8063, 0x8063, 0x8063,
          0x8000, 0x8000, 0x8000, 0x8000}},
    }};
    return table;
}

// The ink and widths of one glyph, bit 0 of a row the rightmost column.
struct GlyphRows {
    int advance = 0;
    int measure = 0;
    std::array<std::uint16_t, kRows> ink{};

    bool at(int row, int column) const { return (ink[row] >> column) & 1u; }
    // The row word of the font table: pixels in bits 0-11, the width in bits 12-19
    // (the advance width in row 0, the measuring width below it).
    std::uint32_t word(int row) const {
        const int width = row == 0 ? advance : measure;
        return static_cast<std::uint32_t>(width) << 12 | ink[row];
    }
};

// One glyph as read from the source.
struct Glyph : GlyphRows {
    bool present = false;
    int line = 0;
    std::string name;
};

using Font = std::array<Glyph, kGlyphCount>;

struct JoiningRow {
    bool present = false;
    int line = 0;
    std::array<int, 6> entries{};  // isolated, initial, final, medial, joins previous, joins next
    std::string serves;
};

using JoiningTable = std::array<JoiningRow, kJoiningRows>;

using tools::Problems;

inline std::string glyph_label(int index) {
    return "glyph " + std::to_string(index) + " (" + inventory()[index].name + ")";
}

inline std::string hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(value));
    return buffer;
}

inline std::string trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

inline std::optional<int> parse_int(std::string_view s) {
    if (s.empty() || s.size() > 6) return std::nullopt;
    int value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "<advance>" or "<advance>/<measure>": the advance and the measuring width.
inline std::optional<std::pair<int, int>> parse_widths(std::string_view text) {
    const auto slash = text.find('/');
    const auto advance = parse_int(text.substr(0, slash));
    const auto measure = slash == std::string_view::npos ? advance : parse_int(text.substr(slash + 1));
    if (!advance || !measure) return std::nullopt;
    return std::pair{*advance, *measure};
}

// Where the rows of a glyph block go, as its header line gave them.
struct RowTarget {
    std::array<std::uint16_t, kRows>* ink;
    int columns;               // characters a row holds (at most kMaxWidth)
    std::string label;         // names the glyph in problems
    std::string columns_rule;  // for a row of another length: "the advance width is 4"
};

// Reads a text-art source of glyph blocks. A block is a header line starting with "glyph",
// which `read_header(line_number, line)` reads: it returns where the block's rows go, or
// nullopt when it refuses the header (the block's rows are then refused as well). 16 row lines
//     <row> |<columns characters>|
// follow, where the leftmost character is the glyph's leftmost column, '#' is ink and '.' is
// not. Lines starting with ';' and blank lines between blocks are comments.
template <typename ReadHeader>
void read_glyph_blocks(const std::string& text, Problems& problems, ReadHeader read_header) {
    std::istringstream in(text);
    std::string raw;
    int line_number = 0;
    std::optional<RowTarget> current;
    int next_row = 0;
    auto finish_block = [&](int line) {
        if (current && next_row < kRows)
            problems.add(line, current->label + ": has " + std::to_string(next_row) + " rows, a glyph has 16");
        current.reset();
    };
    while (std::getline(in, raw)) {
        ++line_number;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == ';') continue;
        if (line.rfind("glyph", 0) == 0) {
            finish_block(line_number);
            current = read_header(line_number, line);
            next_row = 0;
            continue;
        }
        if (!current) {
            problems.add(line_number, "row outside a glyph block");
            continue;
        }
        const auto open = line.find('|');
        const auto close = line.rfind('|');
        const auto row = open == std::string::npos ? std::nullopt : parse_int(trim(line.substr(0, open)));
        if (open == std::string::npos || close == open || !row) {
            problems.add(line_number, current->label + ": expected '<row> |...|'");
            continue;
        }
        if (*row != next_row) {
            problems.add(line_number, current->label + ": row " + std::to_string(*row) + " where row " +
                                          std::to_string(next_row) + " belongs");
            current.reset();
            continue;
        }
        const std::string pixels = line.substr(open + 1, close - open - 1);
        if (static_cast<int>(pixels.size()) != current->columns || current->columns > kMaxWidth) {
            problems.add(line_number, current->label + ": row " + std::to_string(*row) + " has " +
                                          std::to_string(pixels.size()) + " columns, " + current->columns_rule);
        } else {
            std::uint16_t bits = 0;
            for (std::size_t i = 0; i < pixels.size(); ++i) {
                const int column = current->columns - 1 - static_cast<int>(i);
                if (pixels[i] == '#')
                    bits |= static_cast<std::uint16_t>(1u << column);
                else if (pixels[i] != '.')
                    problems.add(line_number, current->label + ": row " + std::to_string(*row) + " holds '" +
                                                  pixels[i] + "'; use '#' for ink and '.' for none");
            }
            (*current->ink)[*row] = bits;
        }
        ++next_row;
        if (next_row == kRows) current.reset();
    }
    finish_block(line_number);
}

// Reads the glyph source: blocks (read_glyph_blocks) with the header line
//     glyph <index>  width <advance>[/<measure>]  <content name>
// and rows of <advance> columns.
inline Font read_glyphs(const std::string& text, Problems& problems) {
    Font font{};
    read_glyph_blocks(text, problems, [&](int line_number, const std::string& line) -> std::optional<RowTarget> {
        std::istringstream fields(line);
        std::string keyword, index_text, width_keyword, width_text;
        fields >> keyword >> index_text >> width_keyword >> width_text;
        std::string name;
        std::getline(fields, name);
        const auto index = parse_int(index_text);
        if (keyword != "glyph" || !index || width_keyword != "width") {
            problems.add(line_number, "expected 'glyph <index> width <advance>[/<measure>] <name>'");
            return std::nullopt;
        }
        if (*index >= kGlyphCount) {
            problems.add(line_number, "glyph " + std::to_string(*index) + " is outside the font (indices 0 to 182)");
            return std::nullopt;
        }
        const auto widths = parse_widths(width_text);
        if (!widths) {
            problems.add(line_number, "glyph " + std::to_string(*index) + ": width '" + width_text +
                                          "' is not <advance> or <advance>/<measure>");
            return std::nullopt;
        }
        Glyph& glyph = font[*index];
        if (glyph.present) {
            problems.add(line_number, glyph_label(*index) + ": appears twice (first at line " +
                                          std::to_string(glyph.line) + ")");
            return std::nullopt;
        }
        glyph.present = true;
        glyph.line = line_number;
        glyph.name = trim(name);
        std::tie(glyph.advance, glyph.measure) = *widths;
        return RowTarget{&glyph.ink, glyph.advance, glyph_label(*index),
                         "the advance width is " + std::to_string(glyph.advance)};
    });
    return font;
}

// The rules every glyph keeps; each broken rule is one problem naming the glyph.
inline void check_glyphs(const Font& font, Problems& problems) {
    const auto& entries = inventory();
    for (int index = 0; index < kGlyphCount; ++index) {
        const Glyph& glyph = font[index];
        const InventoryEntry& entry = entries[index];
        const std::string label = glyph_label(index);
        if (!glyph.present) {
            problems.add(0, label + ": is missing");
            continue;
        }
        const int line = glyph.line;
        if (glyph.name != entry.name)
            problems.add(line, "glyph " + std::to_string(index) + ": content name '" + glyph.name +
                                   "' differs from the inventory's '" + entry.name + "'");
        if (glyph.advance != entry.advance || glyph.measure != entry.measure) {
            problems.add(line, label + ": width " + std::to_string(glyph.advance) + "/" +
                                   std::to_string(glyph.measure) + " differs from the inventory's " +
                                   std::to_string(entry.advance) + "/" + std::to_string(entry.measure));
            continue;  // the column rules below are stated against the inventory's widths
        }
        for (int row = 0; row < kRows; ++row)
            for (int column = glyph.measure; column < kMaxWidth + 4; ++column)
                if (glyph.at(row, column)) {
                    problems.add(line, label + ": ink at row " + std::to_string(row) + ", column " +
                                           std::to_string(column) + ", at or beyond the measuring width " +
                                           std::to_string(glyph.measure));
                    row = kRows;
                    break;
                }
        bool inked = false;
        for (std::uint16_t bits : glyph.ink) inked = inked || bits != 0;
        switch (entry.kind) {
            case Kind::Space:
                if (inked) problems.add(line, label + ": has ink; the space is blank");
                break;
            case Kind::Ascii:
                if (index >= 'A' && index <= 'Z')
                    for (int row = 0; row < kRows; ++row)
                        if (glyph.ink[row] && (row < kCapitalTop || row > kCapitalBottom)) {
                            problems.add(line, label + ": capital ink on row " + std::to_string(row) +
                                                   ", outside rows 2 to 11");
                            break;
                        }
                if (!inked) problems.add(line, label + ": has no ink");
                break;
            case Kind::Digit:
            case Kind::Punctuation:
                if (!inked) problems.add(line, label + ": has no ink");
                break;
            case Kind::Letter: {
                if (!glyph.ink[kBaselineRow]) {
                    problems.add(line, label + ": no ink on row 10, where Persian letters stand");
                    break;
                }
                const bool right = entry.joins == Joins::Right || entry.joins == Joins::Both;
                const bool left = entry.joins == Joins::Left || entry.joins == Joins::Both;
                if (right && !glyph.at(kBaselineRow, 0))
                    problems.add(line, label + ": joins on its right but row 10 has no ink at column 0");
                if (left && !glyph.at(kBaselineRow, glyph.measure - 1))
                    problems.add(line, label + ": joins on its left but row 10 has no ink at column " +
                                           std::to_string(glyph.measure - 1));
                break;
            }
        }
    }
    for (const FixedGlyph& fixed : fixed_glyphs()) {
        const Glyph& glyph = font[fixed.index];
        if (!glyph.present || glyph.advance != entries[fixed.index].advance ||
            glyph.measure != entries[fixed.index].measure)
            continue;  // already reported
        for (int row = 0; row < kRows; ++row)
            if (glyph.word(row) != fixed.rows[row]) {
                problems.add(glyph.line, glyph_label(fixed.index) + ": row " + std::to_string(row) + " is " +
                                             hex(glyph.word(row)) + ", the fixed shape needs " +
                                             hex(fixed.rows[row]));
                break;
            }
    }
}

// Reads the joining table source: one line per code 188 to 237,
//     <code>  <isolated> <initial> <final> <medial>  <joins previous> <joins next>  <letter>
// Lines starting with ';' and blank lines are comments.
inline JoiningTable read_joining(const std::string& text, Problems& problems) {
    JoiningTable table{};
    std::istringstream in(text);
    std::string raw;
    int line_number = 0;
    while (std::getline(in, raw)) {
        ++line_number;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == ';') continue;
        std::istringstream fields(line);
        std::string words[7];
        for (std::string& w : words) fields >> w;
        std::string serves;
        std::getline(fields, serves);
        const auto code = parse_int(words[0]);
        if (!code || *code < kFirstJoiningCode || *code >= kFirstJoiningCode + kJoiningRows) {
            problems.add(line_number, "code '" + words[0] + "' is not one of 188 to 237");
            continue;
        }
        JoiningRow& row = table[*code - kFirstJoiningCode];
        const std::string label = "code " + std::to_string(*code);
        if (row.present) {
            problems.add(line_number,
                         label + ": appears twice (first at line " + std::to_string(row.line) + ")");
            continue;
        }
        row.present = true;
        row.line = line_number;
        row.serves = trim(serves);
        for (int i = 0; i < 6; ++i) {
            const auto value = parse_int(words[i + 1]);
            if (!value) {
                problems.add(line_number, label + ": expected six numbers after the code");
                break;
            }
            row.entries[i] = *value;
            if (i < 4 && *value > 255)
                problems.add(line_number,
                             label + ": glyph entry " + std::to_string(*value) + " is not a byte");
            if (i >= 4 && *value > 1)
                problems.add(line_number, label + ": flag " + std::to_string(*value) + " is not 0 or 1");
        }
    }
    for (int n = 0; n < kJoiningRows; ++n)
        if (!table[n].present)
            problems.add(0, "code " + std::to_string(kFirstJoiningCode + n) + " is missing");
    return table;
}

inline const char* const kHeaderNote = "generated by tools/fontgen from fonts/persian/";

inline std::string write_font_table(const Font& font, const std::string& source_name) {
    std::ostringstream out;
    out << "// " << kHeaderNote << source_name << ", do not edit.\n"
        << "// Mixed Persian/Latin 12x16 font: 16 row words per glyph, pixels in bits 0-11 (bit 0 the\n"
        << "// rightmost column), the advance width in bits 12-19 of row 0, the measuring width in rows "
           "1-15.\n"
        << "#include \"fonts/fonts.h\"\n\n"
        << "extern \"C\" constexpr uint32_t font12x16[183][16] = {\n";
    for (int index = 0; index < kGlyphCount; ++index) {
        out << "    // " << index << ": " << inventory()[index].name << "\n    {";
        for (int row = 0; row < kRows; ++row) out << (row ? ", " : "") << hex(font[index].word(row));
        out << "},\n";
    }
    out << "};\n\n"
        << "static_assert(sizeof font12x16 == 183 * 16 * sizeof(uint32_t), \"183 glyphs of 16 row "
           "words\");\n\n"
        << "namespace {\n\n"
        << "constexpr uint32_t advance_width(int glyph) { return font12x16[glyph][0] >> 12 & 0xFF; }\n"
        << "constexpr uint32_t measuring_width(int glyph) { return font12x16[glyph][1] >> 12 & 0xFF; }\n\n"
        << "// Widths 1 to 12, so the columns the rasteriser scans never reach the width field; one\n"
        << "// measuring width in rows 1-15, never above the advance; bits 20-31 clear.\n"
        << "constexpr bool widths_are_sound() {\n"
        << "    for (int g = 0; g < 183; ++g) {\n"
        << "        if (advance_width(g) < 1 || advance_width(g) > 12) return false;\n"
        << "        if (measuring_width(g) < 1 || measuring_width(g) > advance_width(g)) return false;\n"
        << "        for (int r = 0; r < 16; ++r) {\n"
        << "            if (font12x16[g][r] >> 20) return false;\n"
        << "            if (r > 0 && (font12x16[g][r] >> 12) != measuring_width(g)) return false;\n"
        << "        }\n"
        << "    }\n"
        << "    return true;\n"
        << "}\n"
        << "static_assert(widths_are_sound(), \"widths 1 to 12, one measuring width per glyph\");\n\n"
        << "// No ink at or beyond the measuring width: the blank advance columns stay blank.\n"
        << "constexpr bool ink_within_measure() {\n"
        << "    for (int g = 0; g < 183; ++g)\n"
        << "        for (int r = 0; r < 16; ++r)\n"
        << "            if ((font12x16[g][r] & 0xFFF) >> measuring_width(g)) return false;\n"
        << "    return true;\n"
        << "}\n"
        << "static_assert(ink_within_measure(), \"no ink at or beyond the measuring width\");\n\n"
        << "// The fixed-cell text reads ASCII glyphs as 8-pixel rows: they are 8 wide, the space 4.\n"
        << "constexpr bool ascii_cells() {\n"
        << "    for (int g = 33; g <= 126; ++g)\n"
        << "        if (advance_width(g) != 8 || measuring_width(g) != 8) return false;\n"
        << "    for (int r = 0; r < 16; ++r)\n"
        << "        if (font12x16[32][r] != 0x4000) return false;\n"
        << "    return true;\n"
        << "}\n"
        << "static_assert(ascii_cells(), \"ASCII glyphs 8 wide, the space blank and 4 wide\");\n\n"
        << "}  // namespace\n";
    return out.str();
}

inline std::string write_joining_table(const JoiningTable& table, const std::string& source_name) {
    std::ostringstream out;
    out << "// " << kHeaderNote << source_name << ", do not edit.\n"
        << "// Joining table: row n serves code 188 + n; isolated, initial, final and medial glyph,\n"
        << "// joins-previous flag, joins-next flag. Entries of 183 and above name no glyph.\n"
        << "#include \"fonts/fonts.h\"\n\n"
        << "extern \"C\" constexpr unsigned char FAmap[50][6] = {\n";
    for (int n = 0; n < kJoiningRows; ++n) {
        const JoiningRow& row = table[n];
        out << "    {";
        for (int i = 0; i < 6; ++i) out << (i ? ", " : "") << row.entries[i];
        out << "},  // " << kFirstJoiningCode + n << (row.serves.empty() ? "" : ": " + row.serves) << "\n";
    }
    out << "};\n\n"
        << "static_assert(sizeof FAmap / sizeof FAmap[0] == 237 - 188 + 1, \"one row per code 188 to "
           "237\");\n\n"
        << "namespace {\n\n"
        << "// Only 1 counts as a set flag, so the flags are kept to 0 and 1.\n"
        << "constexpr bool flags_are_bits() {\n"
        << "    for (const auto& row : FAmap)\n"
        << "        if (row[4] > 1 || row[5] > 1) return false;\n"
        << "    return true;\n"
        << "}\n"
        << "static_assert(flags_are_bits(), \"joining flags are 0 or 1\");\n\n"
        << "}  // namespace\n";
    return out.str();
}

}  // namespace fontgen::persian
