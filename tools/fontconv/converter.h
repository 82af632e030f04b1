// Font files (TrueType, OpenType, BDF, through FreeType) to a proportional bitmap font table
// for the firmware (Source/fonts/bitmap_font.h): each requested character from the first
// file that has it, Arabic presentation forms keyed by the letter and form they draw, every
// glyph rasterised at one pixel size and depth. What `tft32 font` runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fontconv {

struct CharRange {
    char32_t first, last;
    bool operator==(const CharRange&) const = default;
};

// "0x20-0x7E,U+00A0-U+00FF,65,0x2026": code points and ranges, hexadecimal with 0x or U+,
// decimal without; commas, spaces and new lines between them, '#' to the end of a line a
// comment. nullopt (and `error`) for anything else, a reversed range or one past U+10FFFF.
std::optional<std::vector<CharRange>> parse_ranges(const std::string& text, std::string& error);

struct Request {
    std::vector<std::filesystem::path> fonts;  // the first that has a character gives its glyph
    int size = 16;                             // pixels per em (a BDF: the strike nearest to it)
    int bits_per_pixel = 1;                    // 1, 2 or 4
    std::vector<CharRange> chars;
    std::string name;  // the C++ name of the table (in namespace fonts)
    std::filesystem::path unicode_data = "/usr/share/unicode/UnicodeData.txt";
};

struct Glyph {
    uint32_t key;          // fonts::glyph_key
    char32_t source;       // the character whose glyph it is (a presentation form for a form)
    int font;              // index in Request::fonts; -1 for a space made from its width alone
    int advance, left, top, width, height;
    std::vector<uint8_t> ink;  // width x height values, 0 to 2^bpp - 1
};

struct SourceFile {
    std::string name;  // file name without its folder
    uint32_t crc32;
    uintmax_t bytes;
    std::string family;
};

struct Table {
    std::vector<SourceFile> sources;
    int ascent = 0, descent = 0;
    std::vector<Glyph> glyphs;  // by key, ascending
    std::vector<char32_t> not_found;  // requested, in no font (and not a space or a format character)
};

// Rasterises the request. nullopt (and `error`) when a font or the character data cannot be
// read, or a size or depth is not supported.
std::optional<Table> convert(const Request& request, std::string& error);

// The generated header and table (NAME.h, NAME.cpp); `command` is the command line recorded
// in their heading, `header_include` how the table includes its header.
std::string write_header(const Request& request, const Table& table, const std::string& command);
std::string write_table(const Request& request, const Table& table, const std::string& command,
                        const std::string& header_include);

}  // namespace fontconv
