// The second glyph table of the Persian font and the map from (code point, form) to a glyph:
// the readers of fonts/persian/unicode_glyphs.txt and glyph_map.txt, the rules both keep
// (against each other and against font12x16), and the writers of the generated files.
//
// Header-only so that the tests can drive the same readers and rules as `fontgen unicode`.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "tools/fontgen/persian_font.h"

namespace fontgen::unicode {

using persian::kBaselineRow;
using persian::kHeaderNote;
using persian::kMaxWidth;
using persian::kRows;
using persian::Problems;

inline constexpr int kFontGlyphs = persian::kGlyphCount;  // font12x16: glyphs 0-182
// The map stores a glyph number in a byte: 0-182 font12x16, 183 and above the second table.
inline constexpr int kMaxExtraGlyphs = 255 - kFontGlyphs;
// Marks keep their ink above the letter body (rows 0 to kMarkTopLast) or below it.
inline constexpr int kMarkTopLast = 4;
inline constexpr int kMarkBottomFirst = 11;

// The order of the firmware's unicode::Form.
enum Form { kIsolated = 0, kFinal = 1, kInitial = 2, kMedial = 3 };
inline constexpr const char* kFormNames[4] = {"isolated", "final", "initial", "medial"};

inline std::string code_label(char32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
    return buffer;
}

inline std::optional<char32_t> parse_code(std::string_view text) {
    if (text.size() < 6 || text.size() > 8 || text.substr(0, 2) != "U+") return std::nullopt;
    char32_t value = 0;
    for (char c : text.substr(2)) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
}

// One glyph of the second table as read from its source.
struct ExtraGlyph : persian::GlyphRows {
    int line = 0;
    char32_t code = 0;
    bool mark = false;
    std::array<bool, 4> forms{};  // the forms it draws (a mark: isolated only)
    std::string name;

    std::string forms_text() const {
        if (mark) return "mark";
        std::string text;
        for (int f = 0; f < 4; ++f)
            if (forms[f]) text += (text.empty() ? "" : " ") + std::string(kFormNames[f]);
        return text;
    }
    std::string label() const { return code_label(code) + " " + forms_text() + " (" + name + ")"; }
};

// Reads the second table's source: blocks (persian::read_glyph_blocks) with the header line
//     glyph U+<code> <form>... width <advance>[/<measure>]  <what>
// where the forms are words among isolated, final, initial, medial, or the one word `mark`
// (advance 0), and rows of <advance> columns (a mark: <measure>).
inline std::vector<ExtraGlyph> read_extra_glyphs(const std::string& text, Problems& problems) {
    std::vector<ExtraGlyph> glyphs;
    persian::read_glyph_blocks(text, problems, [&](int line_number, const std::string& line)
                                                   -> std::optional<persian::RowTarget> {
        std::istringstream fields(line);
        std::string keyword, code_text, word;
        fields >> keyword >> code_text;
        ExtraGlyph glyph;
        glyph.line = line_number;
        const auto code = parse_code(code_text);
        if (keyword != "glyph" || !code) {
            problems.add(line_number, "expected 'glyph U+<code> <forms> width <advance>[/<measure>] <what>'");
            return std::nullopt;
        }
        glyph.code = *code;
        bool bad = false, any = false;
        while (fields >> word && word != "width") {
            any = true;
            if (word == "mark") {
                glyph.mark = true;
                glyph.forms[kIsolated] = true;
                continue;
            }
            int form = -1;
            for (int f = 0; f < 4; ++f)
                if (word == kFormNames[f]) form = f;
            if (form < 0 || glyph.forms[form]) {
                problems.add(line_number, code_label(glyph.code) + ": '" + word +
                                              "' is not a form (isolated, final, initial, medial, mark) "
                                              "or is given twice");
                bad = true;
            } else {
                glyph.forms[form] = true;
            }
        }
        std::string width_text;
        fields >> width_text;
        std::getline(fields, glyph.name);
        glyph.name = persian::trim(glyph.name);
        const auto widths = persian::parse_widths(width_text);
        if (word != "width" || !widths) {
            problems.add(line_number, code_label(glyph.code) + ": expected 'width <advance>[/<measure>]'");
            return std::nullopt;
        }
        if (!any) {
            problems.add(line_number, code_label(glyph.code) + ": names no form");
            bad = true;
        }
        if (glyph.mark && any && glyph.forms_text() != "mark") {
            problems.add(line_number, code_label(glyph.code) + ": a mark has no other forms");
            bad = true;
        }
        std::tie(glyph.advance, glyph.measure) = *widths;
        if (glyph.mark ? (glyph.advance != 0 || glyph.measure < 1 || glyph.measure > kMaxWidth)
                       : (glyph.measure < 1 || glyph.measure > glyph.advance || glyph.advance > kMaxWidth)) {
            problems.add(line_number, code_label(glyph.code) + ": width " + width_text +
                                          (glyph.mark ? " is not 0/<1 to 12> (a mark advances by nothing)"
                                                      : " is not <advance>/<measure> with 1 <= measure <= "
                                                        "advance <= 12"));
            bad = true;
        }
        if (bad) return std::nullopt;
        glyphs.push_back(glyph);
        // A mark's rows are as wide as its ink. The rows go into the stored glyph: the list
        // grows again only at the next header, after this block's rows.
        const int columns = glyph.mark ? glyph.measure : glyph.advance;
        return persian::RowTarget{&glyphs.back().ink, columns, glyph.label(), "it needs " + std::to_string(columns)};
    });
    return glyphs;
}

// Where one form of a mapped character is drawn from.
struct Slot {
    enum Kind { None, Font, Extra } kind = None;
    int index = 0;  // Font: the font12x16 index
};

struct MapLine {
    int line = 0;
    char32_t code = 0;
    char joining = 'U';
    std::array<Slot, 4> slots{};
    std::string what;
};

// Reads the map source: one line per code point,
//     U+<code>  <joining D R C U T>  <isolated> <final> <initial> <medial>  <what>
// each glyph entry a font12x16 index, `*` (the second table) or `.` (the form is never asked).
inline std::vector<MapLine> read_map(const std::string& text, Problems& problems) {
    std::vector<MapLine> lines;
    std::istringstream in(text);
    std::string raw;
    int line_number = 0;
    while (std::getline(in, raw)) {
        ++line_number;
        const std::string line = persian::trim(raw);
        if (line.empty() || line[0] == ';') continue;
        std::istringstream fields(line);
        std::string words[6];
        for (std::string& w : words) fields >> w;
        MapLine entry;
        entry.line = line_number;
        std::getline(fields, entry.what);
        entry.what = persian::trim(entry.what);
        const auto code = parse_code(words[0]);
        if (!code) {
            problems.add(line_number, "'" + words[0] + "' is not a code point U+<hex>");
            continue;
        }
        entry.code = *code;
        const std::string label = code_label(entry.code);
        if (words[1].size() != 1 || std::string_view("DRCUT").find(words[1][0]) == std::string_view::npos) {
            problems.add(line_number, label + ": joining type '" + words[1] + "' is not one of D R C U T");
            continue;
        }
        entry.joining = words[1][0];
        bool bad = false;
        for (int f = 0; f < 4; ++f) {
            const std::string& w = words[2 + f];
            if (w == ".") continue;
            if (w == "*") {
                entry.slots[f] = {Slot::Extra, 0};
                continue;
            }
            const auto index = persian::parse_int(w);
            if (!index || *index >= kFontGlyphs) {
                problems.add(line_number, label + ": " + kFormNames[f] + " entry '" + w +
                                              "' is not a font12x16 index (0 to 182), '*' or '.'");
                bad = true;
                continue;
            }
            entry.slots[f] = {Slot::Font, *index};
        }
        if (!bad) lines.push_back(entry);
    }
    return lines;
}

// The forms a joining type asks for: dual-joining and join-causing characters all four,
// right-joining ones isolated and final, the others isolated only.
inline std::array<bool, 4> asked_forms(char joining) {
    switch (joining) {
        case 'D':
        case 'C': return {true, true, true, true};
        case 'R': return {true, true, false, false};
        default: return {true, false, false, false};
    }
}

// Which form words an inventory name of font12x16 states; all true when it states none
// (digits, punctuation, hamza, tatweel, the isolated lam-alef: one shape for any use).
inline std::array<bool, 4> inventory_forms(const std::string& name) {
    if (name.find("all forms") != std::string::npos) return {true, true, true, true};
    std::array<bool, 4> forms{};
    bool any = false;
    for (int f = 0; f < 4; ++f)
        if (name.find(kFormNames[f]) != std::string::npos) forms[f] = any = true;
    if (!any) return {true, true, true, true};
    return forms;
}

// The rows of a glyph that a map slot names, as one picture for the rules below.
struct Picture {
    const std::array<std::uint16_t, kRows>* ink = nullptr;
    int measure = 0;
    bool mark = false;
    std::string label;
    bool at(int row, int column) const { return ((*ink)[row] >> column) & 1u; }
};

// The map with its slots resolved to glyph numbers (0-182 font12x16, 183 + n the n-th glyph
// of the second table), each form the joining type does not ask filled with the form that
// stands in its place (initial with isolated, medial with final).
struct ResolvedLine {
    char32_t code;
    std::array<int, 4> glyphs;
    int forms;  // bit (1 << form): the joining type asks for the form
    std::string what;
};

inline std::optional<int> extra_index(const std::vector<ExtraGlyph>& glyphs, char32_t code, int form) {
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].code == code && glyphs[i].forms[form]) return static_cast<int>(i);
    return std::nullopt;
}

// Checks the second table on its own, then the map against it and against font12x16; each
// broken rule is one problem. Returns the resolved map (meaningful only without problems).
inline std::vector<ResolvedLine> check_and_resolve(const std::vector<ExtraGlyph>& glyphs,
                                                   const std::vector<MapLine>& map,
                                                   const persian::Font& font, Problems& glyph_problems,
                                                   Problems& map_problems) {
    // -- the second table --
    if (static_cast<int>(glyphs.size()) > kMaxExtraGlyphs)
        glyph_problems.add(0, std::to_string(glyphs.size()) + " glyphs; the map's bytes hold at most " +
                                  std::to_string(kMaxExtraGlyphs));
    std::map<std::pair<char32_t, int>, int> first_line;
    for (const ExtraGlyph& g : glyphs) {
        for (int f = 0; f < 4; ++f) {
            if (!g.forms[f]) continue;
            const auto [it, inserted] = first_line.emplace(std::make_pair(g.code, f), g.line);
            if (!inserted)
                glyph_problems.add(g.line, code_label(g.code) + " " + kFormNames[f] + ": drawn twice (first at line " +
                                               std::to_string(it->second) + ")");
        }
        bool inked = false;
        for (int row = 0; row < kRows; ++row) {
            inked = inked || g.ink[row];
            if (g.ink[row] >> g.measure) {
                glyph_problems.add(g.line, g.label() + ": ink at row " + std::to_string(row) +
                                               " at or beyond the measuring width " + std::to_string(g.measure));
                break;
            }
        }
        if (!inked) glyph_problems.add(g.line, g.label() + ": has no ink");
        if (g.mark) {
            bool top = false, bottom = false, body = false;
            for (int row = 0; row < kRows; ++row) {
                if (!g.ink[row]) continue;
                if (row <= kMarkTopLast)
                    top = true;
                else if (row >= kMarkBottomFirst)
                    bottom = true;
                else
                    body = true;
            }
            if (body || (top && bottom))
                glyph_problems.add(g.line, g.label() + ": a mark's ink lies in rows 0 to 4 or in rows 11 to 15");
        }
    }

    // -- the map --
    std::vector<ResolvedLine> resolved;
    std::vector<bool> used(glyphs.size(), false);
    char32_t previous = 0;
    for (const MapLine& line : map) {
        const std::string label = code_label(line.code);
        if (line.code <= previous && !resolved.empty())
            map_problems.add(line.line, label + ": code points must ascend (after " + code_label(previous) + ")");
        previous = line.code;
        if (line.code >= 0x20 && line.code <= 0x7E)
            map_problems.add(line.line, label + ": ASCII is drawn by font12x16's own glyphs, not listed");
        if (line.code > 0xFFFF) map_problems.add(line.line, label + ": beyond the map's 16-bit codes");
        const std::array<bool, 4> asked = asked_forms(line.joining);
        int forms = 0;
        for (int f = 0; f < 4; ++f) forms |= asked[f] ? 1 << f : 0;
        ResolvedLine out{line.code, {0, 0, 0, 0}, forms, line.what};
        for (int f = 0; f < 4; ++f) {
            const Slot& slot = line.slots[f];
            const std::string where = label + " " + kFormNames[f];
            if (asked[f] != (slot.kind != Slot::None)) {
                map_problems.add(line.line, where + (asked[f] ? ": joining type " + std::string(1, line.joining) +
                                                                    " asks for this form; give a glyph"
                                                              : ": joining type " + std::string(1, line.joining) +
                                                                    " never asks for this form; write '.'"));
                continue;
            }
            if (slot.kind == Slot::None) continue;
            Picture picture;
            if (slot.kind == Slot::Font) {
                const persian::InventoryEntry& entry = persian::inventory()[slot.index];
                if (!inventory_forms(entry.name)[f])
                    map_problems.add(line.line, where + ": font12x16 glyph " + std::to_string(slot.index) + " is the " +
                                                    entry.name);
                picture = {&font[slot.index].ink, font[slot.index].measure, false,
                           "font12x16 glyph " + std::to_string(slot.index)};
                out.glyphs[f] = slot.index;
            } else {
                const auto index = extra_index(glyphs, line.code, f);
                if (!index) {
                    map_problems.add(line.line, where + ": '*' but unicode_glyphs.txt has no such glyph");
                    continue;
                }
                used[*index] = true;
                const ExtraGlyph& g = glyphs[*index];
                picture = {&g.ink, g.measure, g.mark, g.label()};
                out.glyphs[f] = kFontGlyphs + *index;
            }
            if ((line.joining == 'T') != picture.mark)
                map_problems.add(line.line, where + ": " + picture.label +
                                                (picture.mark ? " is a mark; only joining type T draws marks"
                                                              : " is no mark; joining type T draws marks"));
            // The letters of a word meet on row 10: a form joining the letter before it has ink
            // there at column 0, one joining the letter after it at its leftmost measured column.
            if (line.joining == 'D' || line.joining == 'R' || line.joining == 'C') {
                if (!(*picture.ink)[kBaselineRow]) {
                    map_problems.add(line.line, where + ": " + picture.label + " has no ink on row 10");
                    continue;
                }
                const bool joins_previous = f == kFinal || f == kMedial;
                const bool joins_next = f == kInitial || f == kMedial;
                if (joins_previous && !picture.at(kBaselineRow, 0))
                    map_problems.add(line.line, where + ": " + picture.label +
                                                    " joins the letter before it but row 10 has no ink at column 0");
                if (joins_next && !picture.at(kBaselineRow, picture.measure - 1))
                    map_problems.add(line.line, where + ": " + picture.label +
                                                    " joins the letter after it but row 10 has no ink at column " +
                                                    std::to_string(picture.measure - 1));
            }
        }
        if (!asked[kInitial]) out.glyphs[kInitial] = out.glyphs[kIsolated];
        if (!asked[kMedial]) out.glyphs[kMedial] = asked[kFinal] ? out.glyphs[kFinal] : out.glyphs[kIsolated];
        if (!asked[kFinal]) out.glyphs[kFinal] = out.glyphs[kIsolated];
        resolved.push_back(out);
    }
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (!used[i])
            glyph_problems.add(glyphs[i].line, glyphs[i].label() + ": no line of glyph_map.txt draws it with '*'");
    // A glyph labelled with more forms than the map takes from it is refused too.
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        for (int f = 0; f < 4; ++f) {
            if (!glyphs[i].forms[f]) continue;
            bool taken = false;
            for (const MapLine& line : map)
                taken = taken || (line.code == glyphs[i].code && line.slots[f].kind == Slot::Extra);
            if (!taken && used[i])
                glyph_problems.add(glyphs[i].line, glyphs[i].label() + ": glyph_map.txt does not take its " +
                                                       kFormNames[f] + " form with '*'");
        }
    return resolved;
}

inline std::string write_extra_header(const std::vector<ExtraGlyph>& glyphs) {
    std::ostringstream out;
    out << "// " << kHeaderNote << "unicode_glyphs.txt, do not edit.\n"
        << "// The second glyph table of the Persian font: the forms the Unicode text path draws that\n"
        << "// font12x16 lacks, in font12x16's row format (pixels in bits 0-11, bit 0 the rightmost\n"
        << "// column; the advance width in bits 12-19 of row 0, the measuring width in rows 1-15).\n"
        << "// Marks have advance 0 and are drawn over the letter before them.\n"
        << "#pragma once\n\n"
        << "#include <stdint.h>\n\n"
        << "namespace fonts {\n\n"
        << "inline constexpr int kUnicodeGlyphCount = " << glyphs.size() << ";\n"
        << "extern const uint32_t unicode_glyphs[kUnicodeGlyphCount][16];\n\n"
        << "}  // namespace fonts\n";
    return out.str();
}

inline std::string write_extra_table(const std::vector<ExtraGlyph>& glyphs) {
    std::ostringstream out;
    out << "// " << kHeaderNote << "unicode_glyphs.txt, do not edit.\n"
        << "#include \"fonts/unicode_glyphs.h\"\n\n"
        << "namespace fonts {\n\n"
        << "constexpr uint32_t unicode_glyphs[kUnicodeGlyphCount][16] = {\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        out << "    // " << i << ": " << glyphs[i].label() << "\n    {";
        for (int row = 0; row < kRows; ++row) out << (row ? ", " : "") << persian::hex(glyphs[i].word(row));
        out << "},\n";
    }
    out << "};\n\n"
        << "namespace {\n\n"
        << "constexpr uint32_t advance_width(int g) { return unicode_glyphs[g][0] >> 12 & 0xFF; }\n"
        << "constexpr uint32_t measuring_width(int g) { return unicode_glyphs[g][1] >> 12 & 0xFF; }\n\n"
        << "// Letters and signs: 1 <= measure <= advance <= 12; marks: advance 0, measure 1 to 12. One\n"
        << "// measuring width in rows 1-15, bits 20-31 clear, so the rasteriser never scans the width.\n"
        << "constexpr bool widths_are_sound() {\n"
        << "    for (int g = 0; g < kUnicodeGlyphCount; ++g) {\n"
        << "        if (measuring_width(g) < 1 || measuring_width(g) > 12) return false;\n"
        << "        if (advance_width(g) != 0 && advance_width(g) < measuring_width(g)) return false;\n"
        << "        if (advance_width(g) > 12) return false;\n"
        << "        for (int r = 0; r < 16; ++r) {\n"
        << "            if (unicode_glyphs[g][r] >> 20) return false;\n"
        << "            if (r > 0 && (unicode_glyphs[g][r] >> 12) != measuring_width(g)) return false;\n"
        << "        }\n"
        << "    }\n"
        << "    return true;\n"
        << "}\n"
        << "static_assert(widths_are_sound(), \"widths within the cell, one measuring width per glyph\");\n\n"
        << "// No ink at or beyond the measuring width, and every glyph inked.\n"
        << "constexpr bool ink_within_measure() {\n"
        << "    for (int g = 0; g < kUnicodeGlyphCount; ++g) {\n"
        << "        uint32_t all = 0;\n"
        << "        for (int r = 0; r < 16; ++r) {\n"
        << "            if ((unicode_glyphs[g][r] & 0xFFF) >> measuring_width(g)) return false;\n"
        << "            all |= unicode_glyphs[g][r] & 0xFFF;\n"
        << "        }\n"
        << "        if (all == 0) return false;\n"
        << "    }\n"
        << "    return true;\n"
        << "}\n"
        << "static_assert(ink_within_measure(), \"ink inside the measuring width, none blank\");\n\n"
        << "// A mark's ink lies above the letter body (rows 0-" << kMarkTopLast << ") or below it (rows "
        << kMarkBottomFirst << "-15).\n"
        << "constexpr bool marks_above_or_below() {\n"
        << "    for (int g = 0; g < kUnicodeGlyphCount; ++g) {\n"
        << "        if (advance_width(g) != 0) continue;\n"
        << "        bool top = false, bottom = false;\n"
        << "        for (int r = 0; r < 16; ++r) {\n"
        << "            if ((unicode_glyphs[g][r] & 0xFFF) == 0) continue;\n"
        << "            if (r > " << kMarkTopLast << " && r < " << kMarkBottomFirst << ") return false;\n"
        << "            (r <= " << kMarkTopLast << " ? top : bottom) = true;\n"
        << "        }\n"
        << "        if (top && bottom) return false;\n"
        << "    }\n"
        << "    return true;\n"
        << "}\n"
        << "static_assert(marks_above_or_below(), \"marks above or below the letter body\");\n\n"
        << "}  // namespace\n\n"
        << "}  // namespace fonts\n";
    return out.str();
}

inline std::string write_map_table(const std::vector<ResolvedLine>& lines) {
    std::ostringstream out;
    out << "// " << kHeaderNote << "glyph_map.txt and unicode_glyphs.txt, do not edit.\n"
        << "// The glyph of each code point in each form (isolated, final, initial, medial): 0-182 a\n"
        << "// glyph of font12x16, 183 + n glyph n of fonts::unicode_glyphs. Forms a character's joining\n"
        << "// type never asks repeat the form drawn in their place; the last number has bit (1 << form)\n"
        << "// set for each form the joining type asks.\n"
        << "#include \"fonts/unicode_glyphs.h\"\n"
        << "#include \"unicode/glyph_map_table.h\"\n\n"
        << "namespace unicode::detail {\n\n"
        << "constexpr GlyphMapRecord kGlyphMapRecords[] = {\n";
    for (const ResolvedLine& line : lines) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(line.code));
        out << "    {" << code << ", {" << line.glyphs[0] << ", " << line.glyphs[1] << ", " << line.glyphs[2] << ", "
            << line.glyphs[3] << "}, " << line.forms << "},  // " << line.what << "\n";
    }
    out << "};\n"
        << "constexpr int kGlyphMapRecordCount = sizeof kGlyphMapRecords / sizeof kGlyphMapRecords[0];\n\n"
        << "namespace {\n\n"
        << "// Ascending code points, for the binary search.\n"
        << "constexpr bool codes_ascend() {\n"
        << "    for (int i = 1; i < kGlyphMapRecordCount; ++i)\n"
        << "        if (kGlyphMapRecords[i].code <= kGlyphMapRecords[i - 1].code) return false;\n"
        << "    return true;\n"
        << "}\n"
        << "static_assert(codes_ascend(), \"code points ascend\");\n\n"
        << "// Every entry names a glyph inside font12x16 or inside the second table.\n"
        << "constexpr bool glyphs_inside_their_tables() {\n"
        << "    for (const GlyphMapRecord& record : kGlyphMapRecords)\n"
        << "        for (uint8_t glyph : record.glyphs)\n"
        << "            if (glyph >= kFirstUnicodeGlyph + fonts::kUnicodeGlyphCount) return false;\n"
        << "    return true;\n"
        << "}\n"
        << "static_assert(glyphs_inside_their_tables(), \"every entry inside its table\");\n\n"
        << "}  // namespace\n\n"
        << "}  // namespace unicode::detail\n";
    return out.str();
}

}  // namespace fontgen::unicode
