// `tft32 text` through the Unicode text path, and what the single-byte path gets wrong.
#include "tools/tft32/board/unicode_text.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "lcd.h"
#include "tools/tft32/common/warnings.h"
#include "tools/fontconv/converter.h"
#include "persian/glyphs.h"
#include "unicode/font.h"
#include "unicode/glyph_map.h"
#include "unicode/text.h"

namespace tft32::text {

std::string utf8_of(std::uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

namespace {


const char* form_name(unicode::Form form) {
    switch (form) {
        case unicode::Form::isolated: return "isolated";
        case unicode::Form::final: return "final";
        case unicode::Form::initial: return "initial";
        case unicode::Form::medial: return "medial";
    }
    return "?";
}

// How a character is drawn, in words: its form, or why it draws nothing.
std::string drawing_of(const unicode::PlacedChar& p) {
    char buf[96];
    switch (p.shaped.kind()) {
        case unicode::GlyphKind::glyph:
            if (p.missing) return "no glyph: box";
            if (p.glyph != p.shaped.code_point()) {
                std::snprintf(buf, sizeof buf, "%s, mirrored to U+%04X", form_name(p.shaped.form()),
                              static_cast<unsigned>(p.glyph));
                return buf;
            }
            return form_name(p.shaped.form());
        case unicode::GlyphKind::ligature:
            std::snprintf(buf, sizeof buf, "lam-alef ligature U+%04X, %s", static_cast<unsigned>(p.glyph),
                          form_name(p.shaped.form()));
            return buf;
        case unicode::GlyphKind::mark: return p.glyph != 0 ? "mark over the letter before" : "mark without a glyph: left out";
        case unicode::GlyphKind::hidden:
            if (p.shaped.code_point() == unicode::kLam) return "drawn by the ligature that follows";
            return "draws nothing";
    }
    return "?";
}

struct Explained {
    std::vector<unicode::PlacedChar> placed;
};

void collect(const unicode::PlacedChar& p, void* context) { static_cast<Explained*>(context)->placed.push_back(p); }

void explain(const std::string& text, std::size_t text_number, const unicode::TextOptions& options) {
    Explained e;
    unicode::layout_utf8(text.data(), static_cast<int>(text.size()), options, &collect, &e);
    // Logical order: characters are numbered by their place in the text.
    std::map<int, int> number_of;  // byte offset -> character number
    for (const auto& p : e.placed) number_of[p.offset] = 0;
    int n = 0;
    for (auto& [offset, number] : number_of) number = ++n;
    std::printf("text %zu: %d characters, pen x_font %d, y_font %d\n", text_number, n, x_font, y_font);
    std::map<int, const unicode::PlacedChar*> by_offset;
    for (const auto& p : e.placed) by_offset[p.offset] = &p;
    for (const auto& [offset, p] : by_offset) {
        std::printf("  %3d  U+%04X  level %d  line %d  ", number_of[offset], static_cast<unsigned>(p->shaped.code_point()),
                    p->level, p->line);
        if (p->visual_index >= 0) {
            std::printf("visual %3d  x_font %4d  y_font %4d  %s\n", p->visual_index + 1, p->pen_x, p->pen_y,
                        drawing_of(*p).c_str());
        } else {
            std::printf("not drawn: ends the line or hangs at its break\n");
        }
    }
    int line = -1;
    for (const auto& p : e.placed) {
        if (p.visual_index < 0) continue;
        if (p.line != line) {
            if (line >= 0) std::printf("\n");
            line = p.line;
            std::printf("  line %d (%s paragraph), visual order from the left:", line,
                        p.paragraph_level ? "right-to-left" : "left-to-right");
        }
        std::printf(" %d", number_of[p.offset]);
    }
    if (line >= 0) std::printf("\n");
}

bool is_alef_for_lam(std::uint32_t cp) { return cp == 0x622 || cp == 0x623 || cp == 0x625 || cp == 0x627; }

// The byte unicode2ascii makes of one code unit.
unsigned char single_byte_of(std::uint32_t cp) {
    char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF), 0, 0};
    char out[2] = {0, 0};
    unicode2ascii(in, out);
    return static_cast<unsigned char>(out[0]);
}

bool same_rows(const std::uint32_t* a, const std::uint32_t* b) {
    return std::memcmp(a, b, sizeof(std::uint32_t) * persian::kGlyphRows) == 0;
}

// The glyph rows the Unicode path draws for `cp` alone; nullptr: it draws nothing.
const std::uint32_t* unicode_rows_of(std::uint32_t cp) {
    const std::string text = utf8_of(cp);
    const unicode::TextBox box{0, 0, 320, 240};
    unicode::TextOptions options;
    options.box = &box;
    std::optional<unicode::PlacedChar> first;
    unicode::layout_utf8(text.data(), static_cast<int>(text.size()), options,
                         [](const unicode::PlacedChar& p, void* c) {
                             auto& slot = *static_cast<std::optional<unicode::PlacedChar>*>(c);
                             if (!slot) slot = p;
                         },
                         &first);
    if (!first || first->visual_index < 0 || first->glyph == 0) return nullptr;
    if (first->missing) return persian::kMissingGlyph;
    return unicode::glyph_rows_for(first->glyph, first->shaped.form());
}

// The character a reader sees in `rows`: the first code point (and form) the Unicode path
// draws with the same glyph, else the box, else the glyph's place in the font.
std::string seen_in(const std::uint32_t* rows, unsigned char glyph) {
    char buf[96];
    if (same_rows(rows, persian::kMissingGlyph)) return "drawn as the missing-glyph box";
    for (std::uint32_t cp = 0x20; cp <= 0x7E; ++cp) {
        if (same_rows(rows, unicode::glyph_rows_for(cp, unicode::Form::isolated))) {
            std::snprintf(buf, sizeof buf, "drawn as '%c' (U+%04X)", static_cast<char>(cp), static_cast<unsigned>(cp));
            return buf;
        }
    }
    for (const unicode::Form form : {unicode::Form::isolated, unicode::Form::final, unicode::Form::initial,
                                     unicode::Form::medial}) {
        for (int i = 0; i < unicode::glyph_map_code_point_count(); ++i) {
            const char32_t cp = unicode::glyph_map_code_point(i);
            const std::uint32_t* other = unicode::glyph_rows_for(cp, form);
            if (other == nullptr || !same_rows(rows, other)) continue;
            std::snprintf(buf, sizeof buf, "drawn as %s (U+%04X%s%s)", utf8_of(cp).c_str(), static_cast<unsigned>(cp),
                          form == unicode::Form::isolated ? "" : ", ", form == unicode::Form::isolated ? "" : form_name(form));
            return buf;
        }
    }
    std::snprintf(buf, sizeof buf, "drawn as glyph %u of the font, which stands for no character", glyph);
    return buf;
}

bool has_strong_right_to_left(const std::vector<std::uint32_t>& points) {
    for (std::uint32_t cp : points) {
        const unicode::BidiClass c = unicode::bidi_class(cp);
        if (c == unicode::BidiClass::R || c == unicode::BidiClass::AL) return true;
    }
    return false;
}

// A font file made into a table for this run: the table's arrays and the font over them.
struct LoadedFont {
    std::vector<uint32_t> keys;
    std::vector<fonts::BitmapGlyph> glyphs;
    std::vector<uint8_t> bitmaps;
    fonts::BitmapFont table{};
    unicode::TextFont font{};
};

const unicode::TextFont* load_font_file(const std::string& path, int pixels, int bpp,
                                        const std::vector<std::string>& texts, std::string& error) {
    static std::vector<std::unique_ptr<LoadedFont>> loaded;
    fontconv::Request request;
    request.fonts = {path};
    request.size = pixels;
    request.bits_per_pixel = bpp;
    request.name = "preview";
    std::set<char32_t> wanted = {0x20};
    for (const std::string& text : texts)
        for (int at = 0; at < static_cast<int>(text.size());) {
            const unicode::Decoded d = unicode::decode_utf8(text.data() + at, static_cast<int>(text.size()) - at);
            wanted.insert(d.code_point);
            at += d.length;
        }
    for (const char32_t cp : wanted) request.chars.push_back({cp, cp});
    request.chars.push_back({0xFB50, 0xFDFF});
    request.chars.push_back({0xFE70, 0xFEFF});
    const auto table = fontconv::convert(request, error);
    if (!table) return nullptr;
    auto f = std::make_unique<LoadedFont>();
    for (const fontconv::Glyph& g : table->glyphs) {
        f->keys.push_back(g.key);
        fonts::BitmapGlyph out{};
        out.bitmap = static_cast<uint32_t>(f->bitmaps.size());
        out.advance = static_cast<uint32_t>(g.advance);
        out.width = static_cast<uint8_t>(g.width);
        out.height = static_cast<uint8_t>(g.height);
        out.left = static_cast<int8_t>(g.left);
        out.top = static_cast<int8_t>(g.top);
        f->glyphs.push_back(out);
        unsigned bit = 0;
        for (const uint8_t v : g.ink) {
            if (bit % 8 == 0) f->bitmaps.push_back(0);
            f->bitmaps.back() |= static_cast<uint8_t>(v << (8 - bpp - bit % 8));
            bit += static_cast<unsigned>(bpp);
        }
    }
    f->table = {static_cast<uint8_t>(bpp), static_cast<uint8_t>(table->ascent), static_cast<uint8_t>(table->descent),
                static_cast<uint8_t>(pixels), static_cast<uint16_t>(f->keys.size()), f->keys.data(), f->glyphs.data(),
                f->bitmaps.data(), static_cast<uint32_t>(f->bitmaps.size())};
    f->font = unicode::text_font(f->table);
    loaded.push_back(std::move(f));
    return &loaded.back()->font;
}

}  // namespace

const std::vector<NamedFont>& named_fonts() {
    static const std::vector<NamedFont> fonts = {
        {"noto-16", &unicode::kNotoSans16, "Noto Sans Arabic and Noto Sans, 16 px, 1 bit (the default)"},
        {"noto-16-smooth", &unicode::kNotoSans16Smooth, "the same, anti-aliased (4 bits)"},
        {"noto-24", &unicode::kNotoSans24, "Noto Sans Arabic and Noto Sans, 24 px, 1 bit"},
        {"noto-24-smooth", &unicode::kNotoSans24Smooth, "the same, anti-aliased (4 bits)"},
        {"12x16", &unicode::kTables12x16, "font12x16 and its second table (effects, italic)"},
    };
    return fonts;
}

const unicode::TextFont* font_named(const std::string& name_or_file, int pixels, int bpp, const std::vector<std::string>& texts,
                                    std::string& error) {
    for (const NamedFont& f : named_fonts())
        if (name_or_file == f.name) return f.font;
    if (name_or_file.find('.') == std::string::npos && name_or_file.find('/') == std::string::npos) {
        error = "no font named '" + name_or_file + "' (";
        for (const NamedFont& f : named_fonts()) error += std::string(f.name) + ", ";
        error += "or a .ttf, .otf or .bdf file)";
        return nullptr;
    }
    return load_font_file(name_or_file, pixels, bpp, texts, error);
}

int draw_unicode(const std::string& text, std::size_t text_number, int size, bool explained,
                 unicode::Direction direction, const unicode::TextFont* font) {
    unicode::TextOptions options;
    options.size = size;
    options.direction = direction;
    options.font = font;
    if (explained) explain(text, text_number, options);
    return unicode::draw_utf8(text.data(), static_cast<int>(text.size()), options);
}

std::string single_byte_difference(std::uint32_t cp) {
    constexpr unsigned char kEnd = 0, kLineBreak = 0x0D;
    if (cp == 0x0A || cp == 0x0D) return "";  // both paths break the line (LF becomes CR first)
    const unsigned char byte = single_byte_of(cp);
    char buf[160];
    if (byte == kEnd) {
        std::snprintf(buf, sizeof buf, "becomes byte 0x00, which ends the text: nothing from it on is drawn");
        return buf;
    }
    if (byte == kLineBreak) {
        std::snprintf(buf, sizeof buf, "becomes byte 0x0D, a line break that swallows the character after it");
        return buf;
    }
    // What the single-byte path draws per byte, worked out once: 256 bytes stand for every code point.
    static std::array<std::optional<std::string>, 256> seen;
    const unsigned char glyph = persian::isolated_glyph_of_byte(byte);
    const std::uint32_t* single = persian::glyph_rows(glyph);
    const std::uint32_t* drawn = unicode_rows_of(cp);
    // Alike only where the glyph is the character's own: the box stands for no character.
    if (drawn != nullptr && same_rows(single, drawn) && !same_rows(single, persian::kMissingGlyph)) return "";
    if (!seen[byte]) seen[byte] = seen_in(single, glyph);
    std::snprintf(buf, sizeof buf, "becomes byte 0x%02X and is %s%s", byte, seen[byte]->c_str(),
                  drawn == nullptr ? ", where the Unicode path draws nothing" : "");
    return buf;
}

int warn_single_byte_differences(const std::vector<std::uint32_t>& points, const std::string& text_name) {
    int warnings = 0;
    const bool right_to_left = has_strong_right_to_left(points);
    auto warn = [&](std::size_t i, const char* what) {
        char where[64];
        std::snprintf(where, sizeof where, ", character %zu (U+%04X): ", i + 1, static_cast<unsigned>(points[i]));
        tft32::warn("text", text_name + where + what);
        ++warnings;
    };
    char buf[160];
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::uint32_t cp = points[i];
        const unsigned char byte = single_byte_of(cp);
        if (cp == 0x200C) {
            warn(i, "ZWNJ becomes byte 0x0C and draws glyph 12, a final khah, in the word");
        } else if (cp == 0x200D) {
            warn(i, "ZWJ becomes byte 0x0D, a line break that swallows the character after it");
        } else if (cp == 0x0644 && i + 1 < points.size() && is_alef_for_lam(points[i + 1])) {
            warn(i, "lam and the alef after it are drawn as two letters, not as the lam-alef ligature");
        } else if (cp == 0x0621 || cp == 0x0623 || cp == 0x0624 || cp == 0x0625) {
            std::snprintf(buf, sizeof buf, "hamza or its carrier becomes ASCII '%c' (the letter before it loses its join)",
                          byte);
            warn(i, buf);
        } else if (cp == 0x0626) {
            warn(i, "yeh with hamza above joins no letter before it");
        } else if (cp == 0x064A || cp == 0x0643 || cp == 0x0649) {
            std::snprintf(buf, sizeof buf, "Arabic %s is drawn as the Latin letter '%c'",
                          cp == 0x064A ? "yeh" : (cp == 0x0643 ? "kaf" : "alef maksura"), byte);
            warn(i, buf);
        } else if (cp == 0x0629) {
            warn(i, "teh marbuta draws a box (joined on both sides, the lam-alef glyph)");
        } else if ((cp >= 0x064B && cp <= 0x0655) || cp == 0x0670) {
            std::snprintf(buf, sizeof buf, "the mark is drawn as the Latin character '%c' beside its letter", byte);
            warn(i, buf);
        } else if (cp >= 0x06F0 && cp <= 0x06F9) {
            warn(i, "Persian digit draws a box (ASCII digits with --fa-digits draw Persian digits)");
        } else if (cp == 0x060C || cp == 0x061B || cp == 0x061F) {
            std::snprintf(buf, sizeof buf, "Arabic %s becomes byte 0x%02X and draws another letter's glyph",
                          cp == 0x060C ? "comma" : (cp == 0x061B ? "semicolon" : "question mark"), byte);
            warn(i, buf);
        } else if (cp == 0x00AB || cp == 0x00BB) {
            warn(i, "guillemet draws a box");
        } else if (right_to_left && unicode::bidi_mirror(cp) != cp) {
            warn(i, "bracket not mirrored in right-to-left text");
        } else if (cp >= 0x0660 && cp <= 0x0669) {
            warn(i, "Arabic-Indic digit drawn as an ASCII digit");
        } else if (const std::string difference = single_byte_difference(cp); !difference.empty()) {
            warn(i, difference.c_str());
        }
    }
    return warnings;
}

}  // namespace tft32::text
