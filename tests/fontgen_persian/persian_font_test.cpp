// The mixed 12x16 font and the joining table as the firmware carries them, and the rules by
// which fontgen refuses a broken source.
#include "tools/fontgen/persian_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/fonts.h"
#include "tests/fontgen_persian/sources.h"

namespace {

namespace fp = fontgen::persian;
using namespace fontgen_test;

int advance_width(int glyph) { return font12x16[glyph][0] >> 12 & 0xFF; }
int measuring_width(int glyph) { return font12x16[glyph][1] >> 12 & 0xFF; }
bool ink(int glyph, int row, int column) { return font12x16[glyph][row] >> column & 1; }

// ---- the font table ----

struct WidthRange {
    int first, last, advance, measure;
};

// The widths the line layout and the pen rely on, glyph by glyph.
const WidthRange kInventoryWidths[] = {
    {0, 0, 6, 6},     {1, 1, 5, 5},     {2, 2, 6, 6},     {3, 6, 4, 4},       {7, 7, 8, 8},
    {8, 8, 9, 9},     {9, 9, 8, 8},     {10, 10, 9, 9},   {11, 11, 8, 8},     {12, 12, 9, 9},
    {13, 13, 9, 9},   {14, 14, 9, 9},   {15, 15, 11, 11}, {16, 16, 4, 3},     {17, 17, 3, 2},
    {18, 18, 6, 5},   {19, 19, 7, 6},   {20, 20, 8, 7},   {21, 21, 8, 7},     {22, 22, 7, 6},
    {23, 23, 8, 7},   {24, 24, 8, 7},   {25, 25, 6, 5},   {26, 26, 11, 11},   {27, 27, 6, 6},
    {28, 32, 4, 4},   {33, 126, 8, 8},  {127, 127, 7, 7}, {128, 128, 5, 5},   {129, 129, 8, 8},
    {130, 130, 7, 7}, {131, 131, 5, 5}, {132, 133, 6, 6}, {134, 135, 4, 4},   {136, 136, 6, 6},
    {137, 137, 7, 7}, {138, 138, 9, 9}, {139, 139, 8, 8}, {140, 140, 5, 5},   {141, 141, 8, 8},
    {142, 142, 6, 6}, {143, 143, 4, 4}, {144, 144, 9, 9}, {145, 147, 8, 8},   {148, 148, 9, 9},
    {149, 149, 8, 8}, {150, 150, 4, 4}, {151, 151, 7, 7}, {152, 152, 4, 4},   {153, 153, 6, 6},
    {154, 154, 3, 1}, {155, 160, 8, 8}, {161, 162, 5, 4}, {163, 164, 7, 6},   {165, 168, 12, 12},
    {169, 170, 8, 8}, {171, 172, 7, 7}, {173, 173, 3, 3}, {174, 174, 10, 10}, {175, 176, 8, 8},
    {177, 177, 7, 7}, {178, 178, 6, 6}, {179, 179, 8, 8}, {180, 180, 5, 5},   {181, 181, 7, 6},
    {182, 182, 9, 9},
};

TEST(PersianFont, EveryGlyphHasTheInventoryWidths) {
    int covered = 0;
    for (const WidthRange& range : kInventoryWidths)
        for (int g = range.first; g <= range.last; ++g, ++covered) {
            EXPECT_EQ(advance_width(g), range.advance) << "glyph " << g;
            for (int row = 1; row < 16; ++row)
                EXPECT_EQ(font12x16[g][row] >> 12, static_cast<uint32_t>(range.measure))
                    << "glyph " << g << " row " << row;
        }
    EXPECT_EQ(covered, 183);
}

TEST(PersianFont, SixteenGlyphsAdvanceFurtherThanTheyMeasure) {
    std::vector<int> wider;
    for (int g = 0; g < 183; ++g)
        if (advance_width(g) != measuring_width(g)) wider.push_back(g);
    const std::vector<int> expected{16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 154, 161, 162, 163, 164, 181};
    EXPECT_EQ(wider, expected);
    EXPECT_EQ(advance_width(154) - measuring_width(154), 2);
    EXPECT_EQ(advance_width(165), 12);  // the widest glyph
}

TEST(PersianFont, NoInkAtOrBeyondTheMeasuringWidthAndNothingAboveTheWidthField) {
    for (int g = 0; g < 183; ++g)
        for (int row = 0; row < 16; ++row) {
            EXPECT_EQ((font12x16[g][row] & 0xFFF) >> measuring_width(g), 0u)
                << "glyph " << g << " row " << row;
            EXPECT_EQ(font12x16[g][row] >> 20, 0u) << "glyph " << g << " row " << row;
        }
}

struct FixedRows {
    int glyph;
    uint32_t rows[16];
};

TEST(PersianFont, TellingGlyphsHaveTheirExactRows) {
    const FixedRows cases[] = {
        {154,
         {0x3000, 0x1000, 0x1000, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1001, 0x1000,
          0x1000, 0x1000, 0x1000, 0x1000}},
        {0,
         {0x6000, 0x6000, 0x6000, 0x6004, 0x6004, 0x6004, 0x6004, 0x6004, 0x6004, 0x6004, 0x6003, 0x6000,
          0x6000, 0x6000, 0x6000, 0x6000}},
        {65,
         {0x8000, 0x8000, 0x8008, 0x801C, 0x8036, 0x8063, 0x8063, 0x8063, 0x807F, 0x8063, 0x8063, 0x8063,
          0x8000, 0x8000, 0x8000, 0x8000}},
    };
    for (const FixedRows& c : cases)
        for (int row = 0; row < 16; ++row)
            EXPECT_EQ(font12x16[c.glyph][row], c.rows[row]) << "glyph " << c.glyph << " row " << row;
    // Bit 0 is the rightmost column: the final alef's joining stroke ends at the glyph's right edge.
    EXPECT_TRUE(ink(0, 10, 0));
    EXPECT_TRUE(ink(0, 10, 1));
    EXPECT_FALSE(ink(0, 10, 5));
}

TEST(PersianFont, AsciiGlyphsFillEightColumnCellsWithCapitalsOnRowsTwoToEleven) {
    for (int row = 0; row < 16; ++row) EXPECT_EQ(font12x16[32][row], 0x4000u) << "the space, row " << row;
    for (int c = 33; c <= 126; ++c) {
        bool inked = false;
        for (int row = 0; row < 16; ++row) inked = inked || (font12x16[c][row] & 0xFFF);
        EXPECT_TRUE(inked) << "ASCII " << c;
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        bool top = false, bottom = false;
        for (int row = 0; row < 16; ++row) {
            const bool inked = font12x16[c][row] & 0xFF;
            if (row < 2 || row > 11) {
                EXPECT_FALSE(inked) << char(c) << " row " << row;
            }
            top = top || (row == 2 && inked);
            bottom = bottom || (row == 11 && inked);
        }
        EXPECT_TRUE(top && bottom) << char(c) << " spans rows 2 to 11";
    }
}

// ---- the joining table ----

const unsigned char* joining_row(int code) { return FAmap[code - 188]; }

TEST(JoiningTable, HasOneRowPerCodeWithFlagsOfZeroOrOne) {
    EXPECT_EQ(sizeof FAmap, 300u);
    for (const auto& row : FAmap) {
        EXPECT_LE(row[4], 1);
        EXPECT_LE(row[5], 1);
    }
}

TEST(JoiningTable, PehRowReusesTheIsolatedGlyphForTheFinalForm) {
    const unsigned char* peh = joining_row(189);
    EXPECT_EQ(std::vector<int>(peh, peh + 4), (std::vector<int>{129, 3, 129, 3}));
}

TEST(JoiningTable, LettersThatNeverJoinForwards) {
    // dal, thal, reh, zain, waw, jeh (0x8E remapped), alef, alef with madda
    for (int code : {207, 208, 209, 210, 230, 191, 199, 194}) {
        EXPECT_EQ(joining_row(code)[5], 0) << "code " << code;
        EXPECT_EQ(joining_row(code)[4], 1) << "code " << code;
    }
    EXPECT_EQ(joining_row(193)[4], 0);  // yeh with hamza never joins the letter before it
    EXPECT_EQ(joining_row(193)[5], 1);
}

// A form that the flags rule out is the same glyph as the form that is drawn in its place,
// so a misread flag never shows a stray shape.
TEST(JoiningTable, FormsTheFlagsRuleOutRepeatTheFormsThatStand) {
    for (int code = 188; code <= 237; ++code) {
        const unsigned char* row = joining_row(code);
        if (!row[5]) {
            EXPECT_EQ(row[1], row[0]) << "code " << code << ": initial is isolated";
            EXPECT_EQ(row[3], row[2]) << "code " << code << ": medial is final";
        }
        if (!row[4]) {
            EXPECT_EQ(row[2], row[0]) << "code " << code << ": final is isolated";
            EXPECT_EQ(row[3], row[1]) << "code " << code << ": medial is initial";
        }
    }
}

// Every form that can be chosen and joins a neighbour has its joining stroke on row 10 at
// the edge facing that neighbour, so the letters of a word meet. Two rows borrow glyphs
// drawn for other letters and are left out: teh marbuta's medial form (the lam-alef) and
// alef maksura's final form (the isolated khah).
TEST(JoiningTable, JoiningFormsMeetTheirNeighboursOnRowTen) {
    for (int code = 188; code <= 237; ++code) {
        const unsigned char* row = joining_row(code);
        for (int place = 1; place <= 3; ++place) {
            const bool joins_next = place & 1, joins_previous = place & 2;
            if ((joins_next && !row[5]) || (joins_previous && !row[4])) continue;  // never chosen
            const int glyph = row[place];
            if (glyph >= 183) continue;
            if ((code == 201 && place == 3) || (code == 236 && place == 2)) continue;
            if (joins_previous) {
                EXPECT_TRUE(ink(glyph, 10, 0)) << "code " << code << " place " << place;
            }
            if (joins_next) {
                EXPECT_TRUE(ink(glyph, 10, measuring_width(glyph) - 1))
                    << "code " << code << " place " << place;
            }
        }
    }
}

// The form of each letter of a word by its neighbours' flags, as the line layout picks it.
std::vector<int> word_glyphs(const std::vector<int>& codes) {
    std::vector<int> glyphs;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const unsigned char* row = joining_row(codes[i]);
        const bool previous = i > 0 && joining_row(codes[i - 1])[5] == 1 && row[4] == 1;
        const bool next = i + 1 < codes.size() && row[5] == 1 && joining_row(codes[i + 1])[4] == 1;
        glyphs.push_back(row[(next ? 1 : 0) + (previous ? 2 : 0)]);
    }
    return glyphs;
}

TEST(JoiningTable, TheTitleLineTakesItsGlyphsAndPenSteps) {
    // "به نام خدا" word by word; at size 3 from x_font 64 the pen stands at these places.
    std::vector<int> glyphs;
    for (const std::vector<int>& word :
         {std::vector<int>{0xC8, 0xE5}, {0xE4, 0xC7, 0xE3}, {0xCE, 0xCF, 0xC7}}) {
        if (!glyphs.empty()) glyphs.push_back(32);
        for (int g : word_glyphs(word)) glyphs.push_back(g);
    }
    EXPECT_EQ(glyphs, (std::vector<int>{4, 139, 32, 135, 0, 178, 32, 11, 161, 154}));
    std::vector<int> pen{64};
    for (int g : glyphs) pen.push_back(pen.back() + 3 * advance_width(g));
    EXPECT_EQ(pen, (std::vector<int>{64, 76, 100, 112, 124, 142, 160, 172, 196, 211, 220}));
}

TEST(JoiningTable, BehAndDalJoinOnlyOneWay) {
    EXPECT_EQ(word_glyphs({0xC8, 0xCF}), (std::vector<int>{4, 161}));
    EXPECT_EQ(word_glyphs({0xCF, 0xC8}), (std::vector<int>{161, 155}));
    EXPECT_EQ(word_glyphs({0xC8, 0xC8, 0xC8}), (std::vector<int>{4, 4, 155}));
}

// ---- the generator's rules ----

const std::string& committed_glyphs() { return committed("font12x16.txt"); }
const std::string& committed_joining() { return committed("famap.txt"); }

// Edits of the committed source, addressed by glyph and row.
class GlyphSource {
public:
    GlyphSource() {
        std::istringstream in(committed_glyphs());
        for (std::string line; std::getline(in, line);) lines_.push_back(line);
    }
    std::size_t header(int glyph) const {
        const std::string prefix = "glyph " + std::to_string(glyph) + " ";
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].rfind(prefix, 0) == 0) return i;
        ADD_FAILURE() << "no block for glyph " << glyph;
        return 0;
    }
    std::string& row(int glyph, int r) { return lines_[header(glyph) + 1 + r]; }
    // Sets the pixel `column` (0 = rightmost) of a row to ink.
    GlyphSource& ink(int glyph, int r, int column) {
        std::string& line = row(glyph, r);
        line[line.rfind('|') - 1 - column] = '#';
        return *this;
    }
    GlyphSource& blank_row(int glyph, int r) {
        std::string& line = row(glyph, r);
        for (std::size_t i = line.find('|') + 1; i < line.rfind('|'); ++i) line[i] = '.';
        return *this;
    }
    GlyphSource& replace_line(std::size_t index, const std::string& text) {
        lines_[index] = text;
        return *this;
    }
    GlyphSource& remove_block(int glyph) {
        const std::size_t first = header(glyph);
        lines_.erase(lines_.begin() + static_cast<long>(first),
                     lines_.begin() + static_cast<long>(first) + 17);
        return *this;
    }
    GlyphSource& append(const std::string& text) {
        lines_.push_back(text);
        return *this;
    }
    std::string text() const {
        std::string all;
        for (const std::string& line : lines_) all += line + "\n";
        return all;
    }

private:
    std::vector<std::string> lines_;
};

std::vector<std::string> glyph_problems(const std::string& source) {
    fp::Problems problems("font12x16.txt");
    const fp::Font font = fp::read_glyphs(source, problems);
    fp::check_glyphs(font, problems);
    return problems.list();
}

std::vector<std::string> joining_problems(const std::string& source) {
    fp::Problems problems("famap.txt");
    fp::read_joining(source, problems);
    return problems.list();
}

TEST(FontgenPersian, CommittedSourcesPassEveryRule) {
    EXPECT_EQ(glyph_problems(committed_glyphs()), std::vector<std::string>{});
    EXPECT_EQ(joining_problems(committed_joining()), std::vector<std::string>{});
}

struct Refusal {
    const char* what;
    std::string source;
    const char* message;
};

TEST(FontgenPersian, RefusesGlyphSourcesThatBreakTheInventory) {
    const std::string outside = "glyph 183  width 4  extra";
    const std::vector<Refusal> cases = {
        {"wrong width",
         GlyphSource()
             .replace_line(GlyphSource().header(165), "glyph 165  width 11  seen, isolated and final form")
             .text(),
         "glyph 165 (seen, isolated and final form): width 11/11 differs from the inventory's 12/12"},
        {"measuring width made equal to the advance",
         GlyphSource()
             .replace_line(GlyphSource().header(154), "glyph 154  width 3  alef, isolated form")
             .text(),
         "glyph 154 (alef, isolated form): width 3/3 differs from the inventory's 3/1"},
        {"ink in the blank advance column", GlyphSource().ink(161, 5, 4).text(),
         "glyph 161 (dal, all forms): ink at row 5, column 4, at or beyond the measuring width 4"},
        {"missing index", GlyphSource().remove_block(100).text(), "glyph 100 (ASCII 'd'): is missing"},
        {"index twice", GlyphSource().append("glyph 32  width 4  space").text(),
         "glyph 32 (space): appears twice"},
        {"index outside the font", GlyphSource().append(outside).text(),
         "glyph 183 is outside the font (indices 0 to 182)"},
        {"wrong content name",
         GlyphSource().replace_line(GlyphSource().header(161), "glyph 161  width 5/4  reh, all forms").text(),
         "glyph 161: content name 'reh, all forms' differs from the inventory's 'dal, all forms'"},
        {"capital above row 2", GlyphSource().ink('E', 1, 3).text(),
         "glyph 69 (ASCII 'E'): capital ink on row 1, outside rows 2 to 11"},
        {"capital below row 11", GlyphSource().ink('J', 13, 2).text(),
         "glyph 74 (ASCII 'J'): capital ink on row 13, outside rows 2 to 11"},
        {"letter off the baseline", GlyphSource().blank_row(180, 10).text(),
         "glyph 180 (heh, isolated form): no ink on row 10, where Persian letters stand"},
        {"final form without its right joining stroke",
         GlyphSource().blank_row(155, 10).ink(155, 10, 3).text(),
         "glyph 155 (beh, isolated and final form): joins on its right but row 10 has no ink at column 0"},
        {"initial form without its left joining stroke",
         GlyphSource().blank_row(13, 10).ink(13, 10, 2).text(),
         "glyph 13 (heh, initial form): joins on its left but row 10 has no ink at column 8"},
        {"fixed glyph altered", GlyphSource().ink('A', 2, 0).text(),
         "glyph 65 (ASCII 'A'): row 2 is 0x8009, the fixed shape needs 0x8008"},
        {"fixed alef altered", GlyphSource().ink(154, 11, 0).text(),
         "glyph 154 (alef, isolated form): row 11 is 0x1001, the fixed shape needs 0x1000"},
        {"row of the wrong length",
         GlyphSource().replace_line(GlyphSource().header(28) + 4, " 3 |.....|").text(),
         "glyph 28 (a 2x2 dot at mid height): row 3 has 5 columns, the advance width is 4"},
        {"ink in the space", GlyphSource().ink(32, 8, 1).text(),
         "glyph 32 (space): has ink; the space is blank"},
        {"a row out of order", GlyphSource().replace_line(GlyphSource().header(28) + 4, " 4 |....|").text(),
         "glyph 28 (a 2x2 dot at mid height): row 4 where row 3 belongs"},
        {"a pixel neither ink nor blank", GlyphSource().replace_line(GlyphSource().header(28) + 4, " 3 |.x..|").text(),
         "glyph 28 (a 2x2 dot at mid height): row 3 holds 'x'; use '#' for ink and '.' for none"},
        {"a block cut short", GlyphSource().replace_line(GlyphSource().header(28) + 16, "").text(),
         "glyph 28 (a 2x2 dot at mid height): has 15 rows, a glyph has 16"},
        {"a row after a full block", GlyphSource().append(" 0 |....|").text(), "row outside a glyph block"},
        {"a width that is no number", GlyphSource().replace_line(GlyphSource().header(28), "glyph 28  width 4/x  dot").text(),
         "glyph 28: width '4/x' is not <advance> or <advance>/<measure>"},
    };
    for (const Refusal& c : cases) EXPECT_TRUE(has_problem(glyph_problems(c.source), c.message)) << c.what;
}

TEST(FontgenPersian, RefusesJoiningSourcesThatBreakTheTable) {
    auto edited = [](const std::string& from, const std::string& to) {
        std::string text = committed_joining();
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::vector<Refusal> cases = {
        {"flag of 2",
         edited("  207    161  161   161  161     1    0", "  207    161  161   161  161     1    2"),
         "code 207: flag 2 is not 0 or 1"},
        {"missing code", edited("  230    181  181   181  181     1    0   waw\n", ""),
         "code 230 is missing"},
        {"code outside the table", committed_joining() + "  238  1 1 1 1 0 0\n",
         "code '238' is not one of 188 to 237"},
        {"short row", edited("  200    155    4   155    4     1    1", "  200    155    4   155    4     1"),
         "code 200: expected six numbers after the code"},
    };
    for (const Refusal& c : cases) EXPECT_TRUE(has_problem(joining_problems(c.source), c.message)) << c.what;
}

// The command itself: a refused source leaves the output folder untouched and exits non-zero
// with the problem on its error output.
TEST(FontgenPersian, CommandRefusesWithoutWritingTheTables) {
    const auto dir = std::filesystem::path(TFT32_BINARY_DIR) / "fontgen_persian_refusal";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "src");
    std::filesystem::create_directories(dir / "out");
    std::ofstream(dir / "src" / "font12x16.txt") << GlyphSource().ink(161, 5, 4).text();
    std::ofstream(dir / "src" / "famap.txt") << committed_joining();
    const int status = run_fontgen("persian --source \"" + (dir / "src").string() + "\" --output \"" +
                                       (dir / "out").string() + "\"",
                                   dir / "errors.txt");
    EXPECT_NE(status, 0);
    EXPECT_NE(read_text(dir / "errors.txt").find("glyph 161 (dal, all forms): ink at row 5, column 4"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
}

}  // namespace
