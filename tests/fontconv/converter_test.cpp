// The font converter behind `tft32 font`: the character ranges it reads, the glyphs it makes
// of a small BDF font whose every pixel is known, the keys of the Arabic presentation forms,
// and the heading that records each source's checksum.
#include "tools/fontconv/converter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fontconv::CharRange;

const std::string kFixture = std::string(TFT32_SOURCE_DIR) + "/tests/fontconv/tiny.bdf";
const std::string kArabic = std::string(TFT32_SOURCE_DIR) + "/fonts/noto/NotoSansArabic-Regular.ttf";

TEST(FontRanges, ReadsCodePointsRangesAndComments) {
    struct Case {
        const char* text;
        std::vector<CharRange> ranges;
    };
    const std::vector<Case> cases = {
        {"0x20-0x7E", {{0x20, 0x7E}}},
        {"U+00A0-U+00FF, 65 # the letter A\n0x2026", {{0xA0, 0xFF}, {65, 65}, {0x2026, 0x2026}}},
        {"# only a comment\n", {}},
        {"0x10FFFF", {{0x10FFFF, 0x10FFFF}}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto ranges = fontconv::parse_ranges(c.text, error);
        ASSERT_TRUE(ranges) << c.text << ": " << error;
        EXPECT_EQ(*ranges, c.ranges) << c.text;
    }
}

TEST(FontRanges, RefusesWhatIsNoRange) {
    struct Case {
        const char* text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"0x7E-0x20", "reversed range: '0x7E-0x20'"},
        {"0x20,zz", "not a code point or range: 'zz'"},
        {"0x110000", "not a code point or range: '0x110000'"},
        {"0x20-", "not a code point or range: '0x20-'"},
        {"0x20x", "not a code point or range: '0x20x'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(fontconv::parse_ranges(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

const fontconv::Glyph* glyph_of(const fontconv::Table& table, char32_t cp, unsigned form = 0) {
    for (const fontconv::Glyph& g : table.glyphs)
        if (g.key == (static_cast<uint32_t>(cp) << 2 | form)) return &g;
    return nullptr;
}

// The ink of a glyph as text art, '#' for full ink.
std::string art(const fontconv::Glyph& g, int full) {
    std::string rows;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) rows += g.ink[y * g.width + x] == full ? '#' : g.ink[y * g.width + x] ? '?' : '.';
        rows += '\n';
    }
    return rows;
}

TEST(FontConverter, TakesEveryPixelAdvanceAndBearingOfABdfFont) {
    for (const int bpp : {1, 4}) {
        fontconv::Request request;
        request.fonts = {kFixture};
        request.size = 8;
        request.bits_per_pixel = bpp;
        request.chars = {{0x20, 0x20}, {0x41, 0x42}, {0x6A, 0x6A}};
        request.name = "tiny";
        std::string error;
        const auto table = fontconv::convert(request, error);
        ASSERT_TRUE(table) << error;
        const int full = (1 << bpp) - 1;

        const fontconv::Glyph* a = glyph_of(*table, 'A');
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(art(*a, full), ".##.\n#..#\n####\n#..#\n#..#\n");
        EXPECT_EQ(a->advance, 5);
        EXPECT_EQ(a->left, 0);
        EXPECT_EQ(a->top, 5) << "its bottom row sits on the baseline";

        // j reaches left of its pen and below the baseline; its blank row stays inside the box.
        const fontconv::Glyph* j = glyph_of(*table, 'j');
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(art(*j, full), "..#\n...\n..#\n..#\n..#\n..#\n##.\n");
        EXPECT_EQ(j->advance, 3);
        EXPECT_EQ(j->left, -1);
        EXPECT_EQ(j->top, 5);

        const fontconv::Glyph* space = glyph_of(*table, ' ');
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(space->advance, 4);
        EXPECT_EQ(space->width, 0) << "no ink";

        EXPECT_EQ(table->not_found, std::vector<char32_t>{U'B'});
        EXPECT_EQ(table->ascent, 5);
        EXPECT_EQ(table->descent, 2) << "j's two rows below the baseline";
    }
}

TEST(FontConverter, KeysPresentationFormsByTheirLetterAndTheLigaturesByTheirIsolatedForm) {
    fontconv::Request request;
    request.fonts = {kArabic};
    request.size = 16;
    request.chars = {{0x0628, 0x0628}, {0xFE8F, 0xFE92}, {0xFEFB, 0xFEFC}};
    request.name = "beh";
    std::string error;
    const auto table = fontconv::convert(request, error);
    ASSERT_TRUE(table) << error;
    struct Expected {
        char32_t cp;
        unsigned form;
        char32_t source;
    };
    const std::vector<Expected> expected = {
        {0x0628, 0, 0x0628},  // the letter is its isolated form; FE8F gives the same key and is passed over
        {0x0628, 1, 0xFE90}, {0x0628, 2, 0xFE91}, {0x0628, 3, 0xFE92},
        {0xFEFB, 0, 0xFEFB}, {0xFEFB, 1, 0xFEFC},
    };
    ASSERT_EQ(table->glyphs.size(), expected.size());
    for (const Expected& e : expected) {
        const fontconv::Glyph* g = glyph_of(*table, e.cp, e.form);
        ASSERT_NE(g, nullptr) << std::hex << static_cast<unsigned>(e.cp) << " form " << e.form;
        EXPECT_EQ(g->source, e.source) << std::hex << static_cast<unsigned>(e.cp) << " form " << e.form;
        EXPECT_GT(g->width, 0);
    }
    EXPECT_NE(art(*glyph_of(*table, 0x628, 1), 1), art(*glyph_of(*table, 0x628, 2), 1)) << "the forms differ";
}

TEST(FontConverter, RecordsEachSourcesChecksumAndTheKeysInOrder) {
    fontconv::Request request;
    request.fonts = {kFixture};
    request.size = 8;
    request.chars = {{0x20, 0x7E}};
    request.name = "tiny";
    std::string error;
    const auto table = fontconv::convert(request, error);
    ASSERT_TRUE(table) << error;
    std::ifstream in(kFixture, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const std::string text = fontconv::write_table(request, *table, "tft32 font tiny.bdf", "fonts/tiny.h");
    EXPECT_NE(text.find("tiny.bdf (Tiny Regular, " + std::to_string(data.size()) + " bytes, crc32 " + crc + ")"),
              std::string::npos)
        << text.substr(0, 300);
    EXPECT_LT(text.find("// U+0020"), text.find("// U+0041"));
    EXPECT_LT(text.find("// U+0041"), text.find("// U+006A"));
    EXPECT_NE(text.find("constexpr BitmapFont kFont = {1, 5, 2, 8, 3,"), std::string::npos);
}

TEST(FontConverter, RefusesWhatItCannotMake) {
    struct Case {
        const char* what;
        fontconv::Request request;
        const char* error;
    };
    fontconv::Request good;
    good.fonts = {kFixture};
    good.size = 8;
    good.chars = {{0x41, 0x41}};
    good.name = "tiny";
    std::vector<Case> cases;
    {
        Case c{"a depth of 3", good, "--bpp must be 1, 2 or 4"};
        c.request.bits_per_pixel = 3;
        cases.push_back(c);
    }
    {
        Case c{"no such file", good, "cannot read /nonexistent.ttf"};
        c.request.fonts = {"/nonexistent.ttf"};
        cases.push_back(c);
    }
    {
        Case c{"not a font", good, " is not a font FreeType reads (TrueType, OpenType, BDF)"};
        c.request.fonts = {std::string(TFT32_SOURCE_DIR) + "/fonts/noto/persian_latin.chars"};
        cases.push_back(c);
    }
    {
        Case c{"none of the characters", good, "none of the requested characters is in the fonts"};
        c.request.chars = {{0x0628, 0x0628}};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(fontconv::convert(c.request, error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
