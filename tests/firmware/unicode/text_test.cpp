// Drawing through the Unicode text path on the simulated panel, in the 12x16 tables: each case must light exactly
// the pixels that the Persian rasteriser lights for the font glyphs a reader expects, drawn
// from the right in visual order (joining forms, ligatures, ZWNJ, mirroring, numbers and Latin
// in right-to-left text). Then alignment in a box, line breaks at the box edge and at the
// line ends, marks, and the limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "lcd.h"
#include "unicode/text.h"

namespace {

using unicode::Form;
using unicode::PlacedChar;
using unicode::TextBox;
using unicode::TextOptions;

constexpr std::uint16_t kPaper = 0x0000, kInk = 0xFFFF, kMarker = 0x001F;

// A text in an allocation of exactly its length, so that a read past the end is caught.
class Exact {
public:
    explicit Exact(const std::string& s) : size_(static_cast<int>(s.size())), data_(new char[s.size() + 1]) {
        std::copy(s.begin(), s.end(), data_.get());
    }
    const char* get() const { return data_.get(); }
    int size() const { return size_; }

private:
    int size_;
    std::unique_ptr<char[]> data_;
};

int draw(const std::string& text, const TextOptions& options = {}) {
    const Exact exact(text);
    return unicode::draw_utf8(exact.get(), exact.size(), options);
}

std::vector<PlacedChar> layout(const std::string& text, const TextOptions& options, int* consumed = nullptr) {
    std::vector<PlacedChar> out;
    const Exact exact(text);
    const int n = unicode::layout_utf8(
        exact.get(), exact.size(), options,
        [](const PlacedChar& p, void* c) { static_cast<std::vector<PlacedChar>*>(c)->push_back(p); }, &out);
    if (consumed) *consumed = n;
    return out;
}

class UnicodeText : public testing_support::BoardTest {
protected:
    // These cases are measured in the 12x16 tables' glyphs and 16-row lines (the bitmap
    // fonts have their own tests, font_test.cpp).
    void SetUp() override {
        bring_up();
        reset_attributes();
        unicode::set_text_font(&unicode::kTables12x16);
    }
    void reset_attributes() {
        paint_gram(kPaper);
        tftlcd_set_font_color(kInk);
        tftlcd_text_highlight_off();
        tftlcd_italic_off();
        tftlcd_font_effect(0);
        tftlcd_en_num();
        tftlcd_goto_xy(0, 0);
    }
    std::vector<std::uint16_t> screen() {
        std::vector<std::uint16_t> s;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) s.push_back(panel().screen(x, y));
        return s;
    }
    // Columns and rows holding any pixel other than the paper: {min x, max x, min y, max y}.
    std::array<int, 4> painted_extent() {
        std::array<int, 4> e{320, -1, 240, -1};
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (panel().screen(x, y) != kPaper) e = {std::min(e[0], x), std::max(e[1], x), std::min(e[2], y), std::max(e[3], y)};
        return e;
    }
};

struct Attributes {
    int size = 1, effect = 0;
    bool italic = false, highlight = false;
    int color = kInk;
};

void apply(const Attributes& a) {
    tftlcd_set_font_color(a.color);
    tftlcd_font_effect(a.effect);
    if (a.italic) tftlcd_italic_on(); else tftlcd_italic_off();
    tftlcd_text_highlight_color(kMarker);
    if (a.highlight) tftlcd_text_highlight_on(); else tftlcd_text_highlight_off();
}

struct GlyphCase {
    const char* name;
    const char* text;
    std::vector<int> glyphs;  // font12x16 indices, drawn from the right
    int reference_x = 0;      // x_font of the first (rightmost) glyph
    Attributes attributes{};
};

const GlyphCase kGlyphCases[] = {
    {"joining forms", "سهم", {138, 145, 178}},
    {"lam alef inside a word", "سلام", {138, 151, 178}},
    {"lam alef isolated", "لا", {149}},
    {"lam alef final", "سلا", {138, 151}},
    {"ZWNJ draws nothing and breaks the join", "می\u200Cخواهم", {130, 146, 11, 181, 154, 13, 178}},
    {"brackets mirrored in right-to-left text", "(سهم)", {41, 138, 145, 178, 40}},
    {"Persian digits keep their order", "سال ۱۴۰۳", {138, 0, 177, 32, 19, 16, 20, 17}},
    {"ASCII digits keep their order", "سال 2024", {138, 0, 177, 32, 52, 50, 48, 50}},
    {"a Latin run in Persian", "نام KZR است", {135, 0, 178, 32, 82, 90, 75, 32, 154, 138, 156}},
    {"tatweel", "بـب", {4, 173, 155}},
    {"bad UTF-8 draws the missing-glyph box and breaks the join", "ب\xFFب", {155, 0xFF, 155}},
    {"left-to-right text is left aligned", "ab 12", {50, 49, 32, 98, 97}, 318 - 36},
    {"size, effect, italic, highlight and colour as the rasteriser's",
     "سلام",
     {138, 151, 178},
     0,
     {2, 4, true, true, 0xF800}},
};

TEST_F(UnicodeText, DrawsTheGlyphsAReaderExpects) {
    for (const GlyphCase& c : kGlyphCases) {
        reset_attributes();
        apply(c.attributes);
        TextOptions options;
        options.size = c.attributes.size;
        draw(c.text, options);
        const auto drawn = screen();

        reset_attributes();
        apply(c.attributes);
        tftlcd_goto_xy(c.reference_x, 0);
        for (int glyph : c.glyphs) tftlcd_put_bold_char(static_cast<char>(glyph), c.attributes.size);
        const auto expected = screen();
        EXPECT_NE(std::count(expected.begin(), expected.end(), kPaper), static_cast<long>(expected.size())) << c.name;
        EXPECT_TRUE(drawn == expected) << c.name;
    }
}

TEST_F(UnicodeText, LinesAlignedInTheBox) {
    const TextBox box{10, 20, 100, 32};
    TextOptions options;
    options.box = &box;
    tftlcd_text_highlight_color(kMarker);
    tftlcd_text_highlight_on();  // the highlight shows each glyph's whole cell
    draw("AB", options);
    EXPECT_EQ(painted_extent(), (std::array<int, 4>{10, 25, 20, 35})) << "left to right: at the box's left edge";

    reset_attributes();
    tftlcd_text_highlight_on();
    draw("سلام", options);  // advances 9 + 7 + 6
    EXPECT_EQ(painted_extent(), (std::array<int, 4>{88, 109, 20, 35})) << "right to left: at the box's right edge";

    reset_attributes();
    tftlcd_text_highlight_on();
    options.direction = unicode::Direction::right_to_left;
    draw("AB", options);
    EXPECT_EQ(painted_extent(), (std::array<int, 4>{94, 109, 20, 35})) << "a right-to-left paragraph given by the caller";
}

TEST_F(UnicodeText, DefaultBoxIsThePensLineToTheLeftEdge) {
    tftlcd_goto_xy(100, 50);
    tftlcd_text_highlight_color(kMarker);
    tftlcd_text_highlight_on();
    draw("سلام AB");
    const auto e = painted_extent();
    EXPECT_EQ(e[1], 317 - 100);
    EXPECT_EQ(e[2], 50);
    EXPECT_EQ(x_font, 100) << "the pen returns to the line start";
    EXPECT_EQ(y_font, 66) << "and goes to the next line";
}

// The lines of `text` laid out `width` pixels wide, each as its characters in logical order.
std::vector<std::string> lines_of(const std::string& text, int width, int size = 1) {
    const TextBox box{0, 0, width, 240};
    TextOptions options;
    options.box = &box;
    options.size = size;
    std::map<int, std::vector<int>> on_line;
    for (const PlacedChar& p : layout(text, options)) {
        auto& offsets = on_line[p.line];
        if (p.visual_index >= 0) offsets.push_back(p.offset);
    }
    std::vector<std::string> lines;
    for (auto& [line, offsets] : on_line) {
        if (offsets.empty()) {
            lines.emplace_back();
            continue;
        }
        const int first = *std::min_element(offsets.begin(), offsets.end());
        const int last = *std::max_element(offsets.begin(), offsets.end());
        const int length = unicode::decode_utf8(text.data() + last, static_cast<int>(text.size()) - last).length;
        lines.push_back(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last + length - first)));
    }
    return lines;
}

int width_of(const std::string& text) {
    int width = 0;
    const TextBox wide{0, 0, 4000, 16};
    TextOptions options;
    options.box = &wide;
    for (const PlacedChar& p : layout(text, options)) width += p.advance;
    return width;
}

struct BreakCase {
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> lines;
};

TEST_F(UnicodeText, LineBreaks) {
    const std::string book = "کتاب\u200Cها";
    const BreakCase cases[] = {
        {"two words fit exactly", "aaa bbb ccc", 52, {"aaa bbb", "ccc"}},
        {"one pixel less", "aaa bbb ccc", 51, {"aaa", "bbb", "ccc"}},
        {"spaces hang at the break", "aa   bb", 20, {"aa", "bb"}},
        {"a word wider than the line breaks at the last glyph that fits", "abcdefgh", 30, {"abc", "def", "gh"}},
        {"a glyph wider than the line still takes a line", "ab", 3, {"a", "b"}},
        {"never at a ZWNJ", book + " را", width_of(book) + 4 + width_of("را") - 1, {book, "را"}},
        {"after a zero width space", "aa\u200Bbb", 20, {"aa", "bb"}},
        {"not at a no-break space", "x aa\u00A0bb", width_of("aa\u00A0bb"), {"x", "aa\u00A0bb"}},
        {"LF", "a\nb", 100, {"a", "b"}},
        {"CR LF is one line end", "a\r\nb", 100, {"a", "b"}},
        {"CR", "a\rb", 100, {"a", "b"}},
        {"line separator", "a\u2028b", 100, {"a", "b"}},
        {"paragraph separator", "a\u2029b", 100, {"a", "b"}},
        {"an empty line", "a\n\nb", 100, {"a", "", "b"}},
        {"a final LF adds no line", "a\n", 100, {"a"}},
    };
    for (const BreakCase& c : cases) EXPECT_EQ(lines_of(c.text, c.width), c.lines) << c.name;
    EXPECT_EQ(lines_of("aaa bbb", 2 * 52 - 1, 2), (std::vector<std::string>{"aaa", "bbb"})) << "widths scale with size";
}

TEST_F(UnicodeText, EachParagraphHasItsOwnDirection) {
    const TextBox box{0, 0, 300, 240};
    TextOptions options;
    options.box = &box;
    std::vector<int> levels;
    for (const PlacedChar& p : layout("ab\nسلام\nab", options)) levels.push_back(p.paragraph_level);
    EXPECT_EQ(levels, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 0, 0}));
}

TEST_F(UnicodeText, MarksTakeNoRoomAndDrawOverTheirLetter) {
    const TextBox box{0, 0, 300, 32};
    TextOptions options;
    options.box = &box;
    const auto with = layout("حتماً", options);
    const auto without = layout("حتما", options);
    ASSERT_EQ(with.size(), without.size() + 1);
    for (std::size_t i = 0; i < without.size(); ++i) {
        const PlacedChar& w = *std::find_if(with.begin(), with.end(),
                                            [&](const PlacedChar& p) { return p.offset == without[i].offset; });
        EXPECT_EQ(w.pen_x, without[i].pen_x);
        EXPECT_EQ(w.shaped, without[i].shaped);
    }
    const PlacedChar& mark = *std::find_if(with.begin(), with.end(),
                                           [](const PlacedChar& p) { return p.shaped.code_point() == 0x64B; });
    EXPECT_EQ(mark.advance, 0);

    draw("حتما", options);
    const auto plain = screen();
    reset_attributes();
    draw("حتماً", options);
    const auto marked = screen();
    const PlacedChar& alef = *std::find_if(without.begin(), without.end(),
                                           [](const PlacedChar& p) { return p.shaped.code_point() == 0x627; });
    const int alef_left = 317 - alef.pen_x - (alef.advance - 1), alef_right = 317 - alef.pen_x;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const auto i = static_cast<std::size_t>(y * 320 + x);
            if (plain[i] != kPaper) {
                EXPECT_EQ(marked[i], plain[i]) << "the mark hides nothing of the word";
            }
            if (marked[i] != plain[i]) {
                EXPECT_GE(x, alef_left - 2) << "mark ink lies over its alef";
                EXPECT_LE(x, alef_right + 2) << "mark ink lies over its alef";
            }
        }
}

TEST_F(UnicodeText, LongestParagraphIsLaidOutInPieces) {
    std::string letters;
    for (int i = 0; i < 600; ++i) letters += "ب";
    const TextBox box{0, 0, 300, 240};
    TextOptions options;
    options.box = &box;
    int consumed = 0;
    auto placed = layout(letters, options, &consumed);
    EXPECT_EQ(consumed, 1200);
    ASSERT_EQ(placed.size(), 600u);
    std::sort(placed.begin(), placed.end(), [](const PlacedChar& a, const PlacedChar& b) { return a.offset < b.offset; });
    // Lines broken by the width only: each line but the last is full, whatever the pieces
    // the work area reads. A letter joins on both sides except at the text's ends and where
    // a piece starts a line.
    std::map<int, int> line_width;
    for (const PlacedChar& p : placed) line_width[p.line] += p.advance;
    for (int i = 0; i < 600; ++i) {
        const PlacedChar& p = placed[static_cast<std::size_t>(i)];
        EXPECT_EQ(p.offset, 2 * i);
        const bool line_start = i == 0 || placed[static_cast<std::size_t>(i - 1)].line != p.line;
        if (i == 599) {
            EXPECT_EQ(p.shaped.form(), Form::final);
        } else if (p.shaped.form() != Form::medial) {
            EXPECT_EQ(p.shaped.form(), Form::initial) << "letter " << i;
            EXPECT_TRUE(line_start) << "letter " << i << " starts a word only at a line start";
        }
        if (i > 0 && line_start) {
            const int previous = placed[static_cast<std::size_t>(i - 1)].line;
            EXPECT_EQ(p.line, previous + 1);
            EXPECT_GT(line_width[previous] + p.advance, 300) << "line " << previous << " is full";
        }
    }

    // With spaces, a piece ends after its last space: no word is cut.
    std::string words;
    for (int i = 0; i < 200; ++i) words += "ببب ";
    placed = layout(words, options, &consumed);
    EXPECT_EQ(consumed, static_cast<int>(words.size()));
    EXPECT_EQ(placed.size(), 800u);
    for (const PlacedChar& p : placed) {
        if (p.shaped.code_point() == 0x628) {
            EXPECT_NE(p.shaped.form(), Form::isolated) << "offset " << p.offset;
        }
    }
    // And its lines break as the whole paragraph's: a line ends only where the next word
    // would not fit after its space, never where a piece of the work area ends.
    std::sort(placed.begin(), placed.end(), [](const PlacedChar& a, const PlacedChar& b) { return a.offset < b.offset; });
    line_width.clear();
    int space = 0;
    for (const PlacedChar& p : placed) {
        line_width[p.line] += p.advance;
        if (p.shaped.code_point() == U' ' && p.visual_index >= 0) space = p.advance;
    }
    ASSERT_GT(space, 0);
    ASSERT_GT(line_width.size(), 3u) << "more lines than one piece holds";
    for (std::size_t i = 1; i < placed.size(); ++i) {
        if (placed[i].line == placed[i - 1].line) continue;
        EXPECT_EQ(placed[i - 1].shaped.code_point(), U' ') << "line " << placed[i].line << " starts a word";
        int word = 0;
        for (std::size_t j = i; j < placed.size() && placed[j].shaped.code_point() != U' '; ++j) word += placed[j].advance;
        EXPECT_GT(line_width[placed[i - 1].line] + space + word, 300) << "line " << placed[i - 1].line << " is full";
    }
}

TEST_F(UnicodeText, StopsAtTheBoxBottomAndSaysWhere) {
    const TextBox box{0, 100, 200, 32};
    TextOptions options;
    options.box = &box;
    const std::string text = "a\nb\nc\nd";
    tftlcd_text_highlight_color(kMarker);
    tftlcd_text_highlight_on();  // cells down to their last row
    EXPECT_EQ(draw(text, options), 4) << "two lines fit; 'c' starts the first line left out";
    EXPECT_EQ(y_font, 132);
    EXPECT_EQ(painted_extent()[3], 131) << "nothing below the box";
    EXPECT_EQ(draw(text.substr(4), options), 3) << "the rest fits";
    options.size = 3;
    EXPECT_EQ(draw(text, options), 0) << "a line 48 high does not fit";
}

TEST_F(UnicodeText, RefusedSizesAndEmptyTextsDrawNothing) {
    start_log();
    TextOptions options;
    for (int size : {0, -1, unicode::kMaxTextSize + 1}) {
        options.size = size;
        EXPECT_EQ(draw("سلام", options), 0);
    }
    options.size = 1;
    EXPECT_EQ(unicode::draw_utf8("x", 0, options), 0);
    EXPECT_EQ(unicode::draw_utf8(nullptr, 5, options), 0);
    EXPECT_TRUE(gram_writes().empty());
    const TextBox nothing{0, 0, 0, 0};
    options.box = &nothing;
    EXPECT_EQ(draw("a", options), 0);
    const TextBox huge{-2000000000, -2000000000, 2000000000, 2000000000};
    options.box = &huge;
    draw("سلام", options);  // clamped: defined, whatever it lights
}

TEST_F(UnicodeText, BadInputNeverReadsPastItsEnd) {
    const std::string text = "سلام\xE2\x80\xD8 \xF0\x9F\x98 ab\r\n\xC3";
    for (std::size_t n = 0; n <= text.size(); ++n) draw(text.substr(0, n));
    const std::u16string units{0x633, 0xD83D, 0x200C, 0xDE00, 0x644, 0x627, 0xD800};
    for (std::size_t n = 0; n <= units.size(); ++n) {
        auto copy = std::make_unique<char16_t[]>(n + 1);
        std::copy(units.begin(), units.begin() + static_cast<long>(n), copy.get());
        unicode::draw_utf16(copy.get(), static_cast<int>(n));
    }
    const TextBox box{0, 0, 300, 32};
    TextOptions options;
    options.box = &box;
    const auto placed = layout("a\xF0\x9F", options);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1].glyph, unicode::kReplacementCharacter);
}

}  // namespace
