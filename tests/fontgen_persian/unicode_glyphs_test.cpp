// The second glyph table and the glyph map of the Unicode text path: the rules by which
// fontgen unicode refuses a broken source, the generated table as the firmware carries it,
// and the frozen font12x16 and FAmap, which the new path must leave byte for byte.
#include "tools/fontgen/unicode_font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/fonts.h"
#include "fonts/unicode_glyphs.h"
#include "tests/fontgen_persian/sources.h"

namespace {

namespace fu = fontgen::unicode;
namespace fp = fontgen::persian;
using namespace fontgen_test;

// Parses font12x16.txt on the first call and returns the same object afterwards, so the many
// refusal cases that come here through problems_of do not each parse the font again.
const fp::Font& committed_font() {
    static const fp::Font font = [] {
        fp::Problems problems("font12x16.txt");
        return fp::read_glyphs(committed("font12x16.txt"), problems);
    }();
    return font;
}

// All problems of a pair of sources, glyph table first.
std::vector<std::string> problems_of(const std::string& glyph_source, const std::string& map_source) {
    // Each source has its own collector, named after its file, since a rule that spans both may
    // blame either one.
    fp::Problems glyph_problems("unicode_glyphs.txt"), map_problems("glyph_map.txt");
    const auto glyphs = fu::read_extra_glyphs(glyph_source, glyph_problems);
    const auto map = fu::read_map(map_source, map_problems);
    // Runs whatever the two readers reported, so one edit can yield several problems. The rules
    // here cross the sources: a '*' in the map needs a drawn glyph, and a drawn glyph needs a '*'
    // that takes it.
    fu::check_and_resolve(glyphs, map, committed_font(), glyph_problems, map_problems);
    std::vector<std::string> all = glyph_problems.list();
    for (const std::string& p : map_problems.list()) all.push_back(p);
    return all;
}

// The committed source with `from` replaced by `to` (the test fails if `from` is absent).
std::string edited(const std::string& text, const std::string& from, const std::string& to) {
    std::string out = text;
    // Only the first occurrence is found and replaced, so `from` must hold enough text to single
    // out the intended line.
    const auto at = out.find(from);
    EXPECT_NE(at, std::string::npos) << "not in the source: " << from;
    // EXPECT_NE does not stop the function, and replace at npos would throw std::out_of_range. An
    // absent `from` therefore fails the test and returns the text unchanged.
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
}

std::string glyphs_with(const std::string& from, const std::string& to) {
    return edited(committed("unicode_glyphs.txt"), from, to);
}
std::string map_with(const std::string& from, const std::string& to) {
    return edited(committed("glyph_map.txt"), from, to);
}

// The baseline for the refusals below: their edits start from sources without a problem, so the
// problem they look for comes from the edit. Comparing with an empty list, not testing for
// emptiness, prints the problems on failure.
TEST(FontgenUnicode, CommittedSourcesPassEveryRule) {
    EXPECT_EQ(problems_of(committed("unicode_glyphs.txt"), committed("glyph_map.txt")), std::vector<std::string>{});
}

// One broken pair of sources; `message` is a fragment to be found within any one of the reported
// problems, and `what` names the case when it fails.
struct Refusal {
    const char* what;
    std::string glyph_source;
    std::string map_source;
    const char* message;
};

TEST(FontgenUnicode, RefusesSourcesThatBreakARule) {
    const std::string& glyphs = committed("unicode_glyphs.txt");
    // A map line gives the code point, the joining type, then the isolated, final, initial and
    // medial entries in that order. An entry is a font12x16 index, '*' for a glyph of
    // unicode_glyphs.txt, or '.' for none: "155  155    4    ." leaves out the medial form.
    const std::string& map = committed("glyph_map.txt");
    // Anchors the row edit to this glyph, because a row such as " 7 |....|" may occur in other
    // blocks too. The case inks row 7, which lies between the two bands allowed for marks.
    const std::string fatha = "glyph U+064E mark  width 0/4  fatha\n 0 |....|\n 1 |..##|\n 2 |##..|\n";
    // Each case edits one source and pairs it with the committed other. Glyph columns count from
    // the right edge: in the eight-column percent sign the leftmost '#' is column 7, just beyond a
    // measuring width of 7, and moving the alef's row 10 from "....##" to "...##." empties column
    // 0, where it joins the letter before it.
    const std::vector<Refusal> cases = {
        {"ink beyond the measuring width",
         glyphs_with("glyph U+066A isolated  width 8/7  Arabic percent sign\n 0 |........|",
                     "glyph U+066A isolated  width 8/7  Arabic percent sign\n 0 |#.......|"),
         map, "U+066A isolated (Arabic percent sign): ink at row 0 at or beyond the measuring width 7"},
        {"a mark that advances", glyphs_with("glyph U+064E mark  width 0/4", "glyph U+064E mark  width 4/4"), map,
         "U+064E: width 4/4 is not 0/<1 to 12>"},
        {"a letter of advance 0",
         glyphs_with("glyph U+0629 isolated  width 5", "glyph U+0629 isolated  width 0/5"), map,
         "U+0629: width 0/5 is not <advance>/<measure>"},
        {"a mark inked on the letter body", glyphs_with(fatha + " 3 |....|\n 4 |....|\n 5 |....|\n 6 |....|\n 7 |....|",
                                                       fatha + " 3 |....|\n 4 |....|\n 5 |....|\n 6 |....|\n 7 |#...|"),
         map, "U+064E mark (fatha): a mark's ink lies in rows 0 to 4 or in rows 11 to 15"},
        {"a form drawn twice",
         glyphs_with("glyph U+0629 final  width 8", "glyph U+0629 isolated  width 8"), map,
         "U+0629 isolated: drawn twice"},
        {"a form word unknown", glyphs_with("glyph U+0629 final", "glyph U+0629 last"), map,
         "U+0629: 'last' is not a form"},
        {"the rows of a refused header", glyphs_with("glyph U+0629 final", "glyph U+0629 last"), map,
         "row outside a glyph block"},
        {"a row of the wrong length",
         glyphs_with("glyph U+066B isolated  width 4  Arabic decimal separator\n 0 |....|",
                     "glyph U+066B isolated  width 4  Arabic decimal separator\n 0 |.....|"),
         map, "U+066B isolated (Arabic decimal separator): row 0 has 5 columns, it needs 4"},
        {"a glyph no line takes", glyphs, map_with("U+0665    U       *", "U+0665    U      21"),
         "U+0665 isolated (Arabic-Indic digit five): no line of glyph_map.txt draws it with '*'"},
        {"a '*' without its glyph", glyphs, map_with("U+06C0    R       *    *", "U+06C0    D       *    *    *    *"),
         "U+06C0 initial: '*' but unicode_glyphs.txt has no such glyph"},
        {"a font12x16 glyph of another form", glyphs, map_with("U+0628    D     155  155    4    4", "U+0628    D       4  155    4    4"),
         "U+0628 isolated: font12x16 glyph 4 is the beh, initial and medial form"},
        {"an index outside font12x16", glyphs, map_with("U+0628    D     155", "U+0628    D     183"),
         "U+0628: isolated entry '183' is not a font12x16 index"},
        {"a final form that does not meet the letter before it",
         glyphs_with("glyph U+0623 final  width 6  alef with hamza above\n 0 |...##.|\n 1 |...#..|\n 2 |..###.|\n 3 |......|\n"
                     " 4 |...#..|\n 5 |...#..|\n 6 |...#..|\n 7 |...#..|\n 8 |...#..|\n 9 |...#..|\n10 |....##|",
                     "glyph U+0623 final  width 6  alef with hamza above\n 0 |...##.|\n 1 |...#..|\n 2 |..###.|\n 3 |......|\n"
                     " 4 |...#..|\n 5 |...#..|\n 6 |...#..|\n 7 |...#..|\n 8 |...#..|\n 9 |...#..|\n10 |...##.|"),
         map, "U+0623 final: U+0623 final (alef with hamza above) joins the letter before it but row 10 has no ink at column 0"},
        {"a medial form that does not meet the letter after it", glyphs, map_with("U+0647    D     180  139   13  145", "U+0647    D     180  139   13  139"),
         "U+0647 medial: font12x16 glyph 139 is the heh, final form"},
        {"a form the joining type asks left out", glyphs, map_with("U+0628    D     155  155    4    4", "U+0628    D     155  155    4    ."),
         "U+0628 medial: joining type D asks for this form; give a glyph"},
        {"a form the joining type never asks given", glyphs, map_with("U+062F    R     161  161    .", "U+062F    R     161  161  161"),
         "U+062F initial: joining type R never asks for this form"},
        {"a mark line drawing a letter", glyphs, map_with("U+064E    T       *", "U+064E    T      29"),
         "U+064E isolated: font12x16 glyph 29 is no mark; joining type T draws marks"},
        {"a letter line drawing a mark", glyphs, map_with("U+064E    T       *", "U+064E    U       *"),
         "U+064E isolated: U+064E mark (fatha) is a mark; only joining type T draws marks"},
        {"code points out of order", glyphs, map_with("U+0622    R", "U+0620    R"), "U+0620: code points must ascend"},
        {"ASCII listed", glyphs, map_with("U+00A0    U      32", "U+0041    U      32"),
         "U+0041: ASCII is drawn by font12x16's own glyphs"},
        {"an unknown joining type", glyphs, map_with("U+0621    U", "U+0621    X"), "U+0621: joining type 'X'"},
    };
    // EXPECT lets the remaining cases run after a failure. Further problems caused by the same
    // edit do not matter, as one match is enough.
    for (const Refusal& c : cases)
        EXPECT_TRUE(has_problem(problems_of(c.glyph_source, c.map_source), c.message)) << c.what;
}

// The command: a refused source leaves the output folders untouched and exits non-zero with
// the problem on its error output; a sound one writes exactly the committed files.
TEST(FontgenUnicode, CommandWritesTheCommittedFilesOrNothing) {
    const auto dir = std::filesystem::path(TFT32_BINARY_DIR) / "fontgen_unicode_command";
    // Files left by an earlier run would break the emptiness checks below.
    std::filesystem::remove_all(dir);
    for (const char* sub : {"src", "fonts", "map"}) std::filesystem::create_directories(dir / sub);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(dir / "src" / "font12x16.txt") << committed("font12x16.txt");
    // font12x16 has 183 glyphs, indexed 0 to 182, so 183 is the first index out of range.
    std::ofstream(dir / "src" / "glyph_map.txt") << map_with("U+0628    D     155", "U+0628    D     183");
    std::ofstream(dir / "src" / "unicode_glyphs.txt") << committed("unicode_glyphs.txt");
    // Both runs share these arguments, so the map source is all that differs between them. The
    // quotes keep paths with spaces whole.
    const std::string arguments = "unicode --source \"" + (dir / "src").string() + "\" --fonts \"" +
                                  (dir / "fonts").string() + "\" --map \"" + (dir / "map").string() + "\"";
    EXPECT_NE(run_fontgen(arguments, dir / "errors.txt"), 0);
    EXPECT_NE(read_text(dir / "errors.txt").find("U+0628: isolated entry '183'"), std::string::npos);
    // Must be checked before the second run fills the folders; errors.txt lies beside them, not
    // inside.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "fonts"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "map"));

    std::ofstream(dir / "src" / "glyph_map.txt", std::ios::trunc) << committed("glyph_map.txt");
    EXPECT_EQ(run_fontgen(arguments, dir / "errors.txt"), 0) << read_text(dir / "errors.txt");
    const std::filesystem::path source_root(TFT32_SOURCE_DIR);
    // A committed source changed without regenerating the files under Source/ fails here.
    EXPECT_EQ(read_text(dir / "fonts" / "unicode_glyphs.cpp"), read_text(source_root / "Source/fonts/unicode_glyphs.cpp"));
    EXPECT_EQ(read_text(dir / "fonts" / "unicode_glyphs.h"), read_text(source_root / "Source/fonts/unicode_glyphs.h"));
    EXPECT_EQ(read_text(dir / "map" / "glyph_map_table.cpp"),
              read_text(source_root / "Source/unicode/glyph_map_table.cpp"));
}

// ---- the generated second table, as the firmware carries it ----

TEST(UnicodeGlyphTable, MarksAdvanceByNothingAndEverythingElseFitsItsCell) {
    fp::Problems problems("unicode_glyphs.txt");
    const auto glyphs = fu::read_extra_glyphs(committed("unicode_glyphs.txt"), problems);
    // ASSERT, because the loop indexes `glyphs` by the table's count and a shorter list would be
    // read past its end. Glyph g of the source must be entry g of the table.
    ASSERT_EQ(static_cast<int>(glyphs.size()), fonts::kUnicodeGlyphCount);
    int marks = 0;
    for (int g = 0; g < fonts::kUnicodeGlyphCount; ++g) {
        // The shift binds before the mask, so this takes bits 12 to 19: the advance from row 0
        // and, below, the measure from row 1. A width of 0/4 gives advance 0 and measure 4.
        const std::uint32_t advance = fonts::unicode_glyphs[g][0] >> 12 & 0xFF;
        const std::uint32_t measure = fonts::unicode_glyphs[g][1] >> 12 & 0xFF;
        const bool mark_code = (glyphs[g].code >= 0x064B && glyphs[g].code <= 0x0655) || glyphs[g].code == 0x0670;
        // Checks both directions: a mark must not advance, and any other glyph must.
        EXPECT_EQ(advance == 0, mark_code) << glyphs[g].label();
        marks += advance == 0;
        EXPECT_GE(measure, 1u) << glyphs[g].label();
        EXPECT_LE(measure, 12u) << glyphs[g].label();
        // Marks are exempt, since their measure of at least 1 always exceeds their advance of 0.
        if (advance != 0) {
            EXPECT_LE(measure, advance) << glyphs[g].label();
        }
        // Compares whole words, so the width bits are covered along with the ink.
        for (int row = 0; row < 16; ++row)
            EXPECT_EQ(fonts::unicode_glyphs[g][row], glyphs[g].word(row)) << glyphs[g].label() << " row " << row;
    }
    // The range holds 11 code points and U+0670 makes 12. The loop alone would not notice a mark
    // missing from both source and table.
    EXPECT_EQ(marks, 12);  // U+064B-U+0655 and U+0670
}

// ---- the frozen tables ----

// FNV-1a over the tables' values, each word as four little-endian bytes.
std::uint64_t fingerprint(const std::vector<std::uint32_t>& words, int bytes_per_word) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint32_t w : words)
        for (int b = 0; b < bytes_per_word; ++b) {
            // Shifting picks the bytes by value, so the result does not depend on the host's byte
            // order: 0x01020304 feeds 04, 03, 02, 01. The XOR must come before the multiplication,
            // which wraps modulo 2^64.
            hash ^= (w >> (8 * b)) & 0xFF;
            hash *= 0x100000001b3ull;
        }
    return hash;
}

// The Unicode path adds a table beside font12x16 and FAmap; the two stay exactly as they were
// (the fingerprints of the tables as first committed), whatever their sources say.
TEST(FrozenTables, Font12x16AndFAmapAreUnchanged) {
    // Flattens the 183 glyphs of 16 rows into 2,928 words in table order; a reordering changes the
    // fingerprint as well.
    std::vector<std::uint32_t> font(&font12x16[0][0], &font12x16[0][0] + 183 * 16);
    std::vector<std::uint32_t> famap(&FAmap[0][0], &FAmap[0][0] + 50 * 6);
    EXPECT_EQ(fingerprint(font, 4), 0x69e36a28155d3727ull);
    // The entries were widened to 32 bits to share the function, so one byte of each is hashed,
    // 300 in all.
    EXPECT_EQ(fingerprint(famap, 1), 0x26d1a96bec500bc5ull);
}

}  // namespace
