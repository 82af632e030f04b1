#include "tools/fontconv/converter.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace fontconv {

namespace {

bool is_space_between(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One code point at text[at...]: 0x.. or U+.. hexadecimal, else decimal.
std::optional<uint32_t> parse_code(const std::string& text, std::size_t& at) {
    int base = 10;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0 || text.compare(at, 2, "U+") == 0 ||
        text.compare(at, 2, "u+") == 0) {
        base = 16;
        at += 2;
    }
    uint64_t value = 0;
    const std::size_t start = at;
    while (at < text.size()) {
        const char c = text[at];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) break;
        value = value * base + digit;
        if (value > 0x10FFFF) return std::nullopt;
        ++at;
    }
    if (at == start) return std::nullopt;
    return static_cast<uint32_t>(value);
}

std::string hex(uint32_t cp) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// UnicodeData.txt: the general category and the decomposition of each listed code point.
struct CharData {
    std::string category;
    std::string tag;              // "<initial>" ... or "" for a canonical decomposition
    std::vector<char32_t> parts;  // the decomposition's code points
};

std::optional<std::map<char32_t, CharData>> read_unicode_data(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the Unicode character data " + path.string() + " (Debian: unicode-data)";
        return std::nullopt;
    }
    std::map<char32_t, CharData> data;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, ';')) fields.push_back(field);
        if (fields.size() < 6) continue;
        const char32_t cp = static_cast<char32_t>(std::stoul(fields[0], nullptr, 16));
        CharData d;
        d.category = fields[2];
        std::stringstream decomposition(fields[5]);
        std::string word;
        while (decomposition >> word) {
            if (word.front() == '<') d.tag = word;
            else d.parts.push_back(static_cast<char32_t>(std::stoul(word, nullptr, 16)));
        }
        data[cp] = d;
    }
    return data;
}

constexpr bool is_presentation_form(char32_t cp) {
    return (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

int form_of_tag(const std::string& tag) {
    if (tag == "<isolated>") return 0;
    if (tag == "<final>") return 1;
    if (tag == "<initial>") return 2;
    if (tag == "<medial>") return 3;
    return -1;
}

// The key a character's glyph is stored under: a presentation form of one letter under that
// letter and its form; a form of a ligature under the ligature's isolated form (the lam-alef
// ligatures are asked for so); everything else under itself, isolated.
uint32_t key_of(char32_t cp, const std::map<char32_t, CharData>& ucd) {
    const auto plain = static_cast<uint32_t>(cp) << 2;
    const auto it = ucd.find(cp);
    if (!is_presentation_form(cp) || it == ucd.end()) return plain;
    const int form = form_of_tag(it->second.tag);
    const auto& parts = it->second.parts;
    if (form < 0 || parts.empty() || parts.front() == 0x20) return plain;  // spacing marks stand alone
    if (parts.size() == 1) return static_cast<uint32_t>(parts.front()) << 2 | static_cast<uint32_t>(form);
    if (form == 0) return plain;
    for (const auto& [other, d] : ucd)
        if (is_presentation_form(other) && d.tag == "<isolated>" && d.parts == parts)
            return static_cast<uint32_t>(other) << 2 | static_cast<uint32_t>(form);
    return plain;
}

// Draws nothing, needs no glyph: controls, separators, surrogates, private use.
bool needs_no_glyph(const std::string& category) {
    return category == "Cc" || category == "Zl" || category == "Zp" || category == "Cs" || category == "Co";
}

// The width of a space a font lacks, as Unicode describes it, in ems (0: not one we know).
double space_width_in_ems(char32_t cp) {
    switch (cp) {
        case 0x2000: case 0x2002: return 0.5;   // en quad, en space
        case 0x2001: case 0x2003: return 1.0;   // em quad, em space
        case 0x2004: return 1.0 / 3;            // three-per-em
        case 0x2005: return 0.25;               // four-per-em
        case 0x2006: return 1.0 / 6;            // six-per-em
        case 0x2009: case 0x202F: return 0.2;   // thin space, narrow no-break space
        case 0x200A: return 0.1;                // hair space
        case 0x205F: return 4.0 / 18;           // medium mathematical space
        default: return 0;
    }
}

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary() { if (library) FT_Done_FreeType(library); }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

struct FaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDeleter>;

struct LoadedFont {
    std::string bytes;  // FreeType reads the face from here while it lives
    Face face;
};

// The glyph `index` of `face` rendered, as levels 0 to 2^bpp - 1, cut to its ink.
Glyph render(FT_Face face, FT_UInt index, int bpp, std::string& error) {
    Glyph g{};
    const FT_Int32 flags = FT_LOAD_RENDER | (bpp == 1 ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT);
    if (FT_Load_Glyph(face, index, flags) != 0) {
        error = "FreeType cannot render glyph " + std::to_string(index);
        return g;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    const int max_level = (1 << bpp) - 1;
    const int w = static_cast<int>(b.width), h = static_cast<int>(b.rows);
    auto level = [&](int x, int y) -> int {
        const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
        if (b.pixel_mode == FT_PIXEL_MODE_MONO) return (row[x / 8] >> (7 - x % 8)) & 1 ? max_level : 0;
        const int gray = row[x];
        const int levels = b.num_grays > 1 ? b.num_grays - 1 : 255;
        if (bpp == 1) return gray * 2 >= levels ? 1 : 0;
        return (gray * max_level + levels / 2) / levels;
    };
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (level(x, y) > 0) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (x1 < 0) return g;  // no ink
    g.left = slot->bitmap_left + x0;
    g.top = slot->bitmap_top - y0;
    g.width = x1 - x0 + 1;
    g.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) g.ink.push_back(static_cast<uint8_t>(level(x, y)));
    return g;
}

const char* form_name(uint32_t key) {
    static const char* const names[] = {"", " final", " initial", " medial"};
    return names[key & 3];
}

}  // namespace

std::optional<std::vector<CharRange>> parse_ranges(const std::string& text, std::string& error) {
    std::vector<CharRange> ranges;
    std::size_t at = 0;
    while (at < text.size()) {
        if (is_space_between(text[at])) {
            ++at;
            continue;
        }
        if (text[at] == '#') {
            while (at < text.size() && text[at] != '\n') ++at;
            continue;
        }
        const std::size_t start = at;
        const auto first = parse_code(text, at);
        std::optional<uint32_t> last = first;
        if (first && at < text.size() && text[at] == '-') {
            ++at;
            last = parse_code(text, at);
        }
        if (!first || !last || (at < text.size() && !is_space_between(text[at]) && text[at] != '#')) {
            std::size_t end = start;
            while (end < text.size() && !is_space_between(text[end])) ++end;
            error = "not a code point or range: '" + text.substr(start, end - start) + "'";
            return std::nullopt;
        }
        if (*last < *first) {
            error = "reversed range: '" + text.substr(start, at - start) + "'";
            return std::nullopt;
        }
        ranges.push_back({*first, *last});
    }
    return ranges;
}

std::optional<Table> convert(const Request& request, std::string& error) {
    if (request.bits_per_pixel != 1 && request.bits_per_pixel != 2 && request.bits_per_pixel != 4) {
        error = "--bpp must be 1, 2 or 4";
        return std::nullopt;
    }
    if (request.size < 4 || request.size > 120) {
        error = "--size must be 4 to 120 pixels";
        return std::nullopt;
    }
    if (request.fonts.empty()) {
        error = "no font file given";
        return std::nullopt;
    }
    const auto ucd = read_unicode_data(request.unicode_data, error);
    if (!ucd) return std::nullopt;

    FreeTypeLibrary freetype;
    if (!freetype.library) {
        error = "FreeType does not start";
        return std::nullopt;
    }
    Table table;
    std::vector<LoadedFont> fonts;
    for (const std::filesystem::path& path : request.fonts) {
        LoadedFont font;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read " + path.string();
            return std::nullopt;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        font.bytes = bytes.str();
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(freetype.library, reinterpret_cast<const FT_Byte*>(font.bytes.data()),
                               static_cast<FT_Long>(font.bytes.size()), 0, &face) != 0) {
            error = path.string() + " is not a font FreeType reads (TrueType, OpenType, BDF)";
            return std::nullopt;
        }
        font.face.reset(face);
        if (FT_IS_SCALABLE(face)) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(request.size));
        } else if (face->num_fixed_sizes > 0) {
            int best = 0;
            for (int i = 1; i < face->num_fixed_sizes; ++i)
                if (std::abs(face->available_sizes[i].height - request.size) <
                    std::abs(face->available_sizes[best].height - request.size))
                    best = i;
            FT_Select_Size(face, best);
        }
        const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(font.bytes.data()), static_cast<uInt>(font.bytes.size()));
        std::string family = face->family_name ? face->family_name : "";
        if (face->style_name) family += std::string(" ") + face->style_name;
        table.sources.push_back({path.filename().string(), static_cast<uint32_t>(crc), font.bytes.size(), family});
        fonts.push_back(std::move(font));
    }

    std::set<char32_t> wanted;
    for (const CharRange& r : request.chars)
        for (char32_t cp = r.first; cp <= r.last; ++cp) wanted.insert(cp);

    std::map<uint32_t, Glyph> glyphs;
    for (const char32_t cp : wanted) {
        const auto data = ucd->find(cp);
        if (data == ucd->end() || needs_no_glyph(data->second.category)) continue;
        const uint32_t key = key_of(cp, *ucd);
        if (glyphs.count(key)) continue;
        int font = -1;
        FT_UInt index = 0;
        for (std::size_t f = 0; f < fonts.size() && index == 0; ++f) {
            index = FT_Get_Char_Index(fonts[f].face.get(), cp);
            if (index != 0) font = static_cast<int>(f);
        }
        Glyph g{};
        if (font < 0) {
            const double ems = space_width_in_ems(cp);
            // A format character draws nothing unless the font draws it (the Arabic number
            // signs, which stand before the digits they span, are format characters too).
            if (data->second.category == "Cf") continue;
            if (data->second.category != "Zs" || ems == 0) {
                table.not_found.push_back(cp);
                continue;
            }
            g.advance = std::max(1, static_cast<int>(std::lround(ems * request.size)));
        } else {
            g = render(fonts[font].face.get(), index, request.bits_per_pixel, error);
            if (!error.empty()) return std::nullopt;
            if (data->second.category == "Mn" || data->second.category == "Me") g.advance = 0;
        }
        g.key = key;
        g.source = cp;
        g.font = font;
        if (g.advance > 255 || g.width > 255 || g.height > 255 || g.left < -128 || g.left > 127 || g.top < -128 ||
            g.top > 127) {
            error = hex(cp) + " is too large for the table at this size";
            return std::nullopt;
        }
        glyphs.emplace(key, std::move(g));
    }
    // The line: tall enough for the ink of every glyph that is not a mark (marks stand over
    // or under their letter, at its own height). The designers' ascent and descent, made for
    // the taller Arabic stack of marks, would leave most of a line empty at these sizes.
    for (const auto& [key, g] : glyphs) {
        if (g.advance == 0 || g.ink.empty()) continue;
        table.ascent = std::max(table.ascent, g.top);
        table.descent = std::max(table.descent, g.height - g.top);
    }
    if (table.ascent + table.descent > 255) {
        error = "the line is too tall for the table at this size";
        return std::nullopt;
    }
    for (auto& [key, g] : glyphs) table.glyphs.push_back(std::move(g));
    if (table.glyphs.empty()) {
        error = "none of the requested characters is in the fonts";
        return std::nullopt;
    }
    return table;
}

std::string write_header(const Request& request, const Table& table, const std::string& command) {
    std::ostringstream out;
    out << "// generated by tft32 font, do not edit: " << request.name << ", " << table.glyphs.size() << " glyphs at "
        << request.size << " px, " << request.bits_per_pixel << " bit" << (request.bits_per_pixel > 1 ? "s" : "")
        << " a pixel.\n// " << command << "\n#pragma once\n\n#include \"fonts/bitmap_font.h\"\n\nnamespace fonts {\n\n"
        << "extern const BitmapFont " << request.name << ";\n\n}  // namespace fonts\n";
    return out.str();
}

std::string write_table(const Request& request, const Table& table, const std::string& command,
                        const std::string& header_include) {
    std::ostringstream out;
    out << "// generated by tft32 font from ";
    for (std::size_t i = 0; i < table.sources.size(); ++i) {
        const SourceFile& s = table.sources[i];
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(s.crc32));
        out << (i ? ",\n//   " : "") << s.name << " (" << s.family << ", " << s.bytes << " bytes, crc32 " << crc << ")";
    }
    out << "; do not edit.\n// " << command << "\n";
    out << "#include \"" << header_include << "\"\n\nnamespace fonts {\nnamespace {\n\n";

    out << "constexpr uint32_t kKeys[] = {\n";
    for (const Glyph& g : table.glyphs) {
        char line[96];
        std::snprintf(line, sizeof line, "    0x%07x,  // %s%s", static_cast<unsigned>(g.key), hex(g.key >> 2).c_str(),
                      form_name(g.key));
        out << line;
        if (g.source != static_cast<char32_t>(g.key >> 2)) out << " (" << hex(g.source) << ")";
        out << "\n";
    }
    out << "};\n\n";

    std::vector<uint8_t> bitmaps;
    out << "// bitmap offset, advance, width, height, left, top\n";
    out << "constexpr BitmapGlyph kGlyphs[] = {\n";
    const int bpp = request.bits_per_pixel;
    for (const Glyph& g : table.glyphs) {
        const std::size_t offset = bitmaps.size();
        unsigned bit = 0;
        for (const uint8_t v : g.ink) {
            if (bit % 8 == 0) bitmaps.push_back(0);
            bitmaps.back() |= static_cast<uint8_t>(v << (8 - bpp - bit % 8));
            bit += bpp;
        }
        out << "    {" << offset << ", " << g.advance << ", " << g.width << ", " << g.height << ", " << g.left << ", "
            << g.top << "},\n";
    }
    out << "};\n\n";

    out << "constexpr uint8_t kBitmaps[] = {";
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02x,", bitmaps[i]);
        out << (i % 16 == 0 ? "\n    " : " ") << byte;
    }
    if (bitmaps.empty()) out << "0";
    out << "\n};\n\n";

    out << "constexpr BitmapFont kFont = {" << bpp << ", " << table.ascent << ", " << table.descent << ", "
        << request.size << ", " << table.glyphs.size() << ", kKeys, kGlyphs, kBitmaps, " << bitmaps.size() << "};\n";
    out << "static_assert(is_well_formed(kFont, kKeys), \"keys ascending, every glyph inside the bitmaps\");\n\n";
    out << "}  // namespace\n\nextern const BitmapFont " << request.name << " = kFont;\n\n}  // namespace fonts\n";
    return out.str();
}

}  // namespace fontconv
