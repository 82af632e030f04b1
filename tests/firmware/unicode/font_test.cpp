// The bitmap fonts of the Unicode text path on the simulated panel: each glyph's ink where
// its table's bearings put it, at any size; spacing as the font's own metrics give it (the
// Latin j and the Arabic question mark once stood apart from their words); marks at their
// letter's own height; anti-aliased ink blended against a painted background and left
// unblended without one; the font a caller selects; nothing written off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lcd.h"
#include "tests/support/board_fixture.h"
#include "unicode/font.h"
#include "unicode/text.h"

namespace {

using unicode::TextFont;

constexpr std::uint16_t kPaper = 0x0000, kInk = 0xFFFF, kMarker = 0x001F;

using Pixels = std::set<std::pair<int, int>>;

class FontDrawing : public testing_support::BoardTest {
protected:
    void SetUp() override {
        bring_up();
        clean();
    }
    void clean() {
        paint_gram(kPaper);
        tftlcd_set_font_color(kInk);
        tftlcd_text_highlight_color(kMarker);
        tftlcd_text_highlight_off();
        tftlcd_goto_xy(0, 0);
    }
    Pixels lit(std::uint16_t color = kInk) {
        Pixels p;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (panel().screen(x, y) == color) p.insert({x, y});
        return p;
    }
    Pixels not_paper() {
        Pixels p;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (panel().screen(x, y) != kPaper) p.insert({x, y});
        return p;
    }
    // Draws `text` through the Unicode path in `font`, right to left from the box's right edge.
    void draw_in_box(const std::string& text, const TextFont& font, int size = 1, unicode::TextBox box = {0, 0, 300, 200}) {
        unicode::TextOptions options;
        options.box = &box;
        options.font = &font;
        options.size = size;
        unicode::draw_utf8(text.data(), static_cast<int>(text.size()), options);
    }
};

const fonts::BitmapGlyph& glyph(const TextFont& font, char32_t cp, unicode::Form form = unicode::Form::isolated) {
    const fonts::BitmapGlyph* g = fonts::find_glyph(*font.bitmap, fonts::glyph_key(cp, static_cast<unsigned>(form)));
    if (g == nullptr) throw std::runtime_error("glyph not in the table");
    return *g;
}

int min_x(const Pixels& p) {
    int m = 1 << 30;
    for (const auto& [x, y] : p) m = std::min(m, x);
    return m;
}
int max_x(const Pixels& p) {
    int m = -1;
    for (const auto& [x, y] : p) m = std::max(m, x);
    return m;
}
int min_y(const Pixels& p) {
    int m = 1 << 30;
    for (const auto& [x, y] : p) m = std::min(m, y);
    return m;
}
int max_y(const Pixels& p) {
    int m = -1;
    for (const auto& [x, y] : p) m = std::max(m, y);
    return m;
}
Pixels minus(const Pixels& a, const Pixels& b) {
    Pixels out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.end()));
    return out;
}

TEST_F(FontDrawing, EachGlyphsInkStandsAtItsBearingsAtAnySize) {
    struct Case {
        const char* name;
        const TextFont* font;
        char32_t cp;
        int size;
    };
    const Case cases[] = {
        {"A", &unicode::kNotoSans16, U'A', 1},           {"j reaches left of its pen", &unicode::kNotoSans16, U'j', 1},
        {"g below the baseline", &unicode::kNotoSans16, U'g', 2}, {"beh", &unicode::kNotoSans24, 0x0628, 1},
        {"﷼ at size 3", &unicode::kNotoSans16, 0xFDFC, 3},
    };
    constexpr int kX = 60, kY = 20;
    for (const Case& c : cases) {
        clean();
        const std::string text = c.cp < 0x80 ? std::string(1, static_cast<char>(c.cp))
                                              : c.cp < 0x800 ? std::string{static_cast<char>(0xC0 | c.cp >> 6), static_cast<char>(0x80 | (c.cp & 0x3F))}
                                                             : std::string{static_cast<char>(0xE0 | c.cp >> 12), static_cast<char>(0x80 | (c.cp >> 6 & 0x3F)), static_cast<char>(0x80 | (c.cp & 0x3F))};
        const int end = unicode::draw_font_text(kX, kY, text.data(), static_cast<int>(text.size()), *c.font, kInk, -1, c.size);
        const fonts::BitmapFont& table = *c.font->bitmap;
        const fonts::BitmapGlyph& g = glyph(*c.font, c.cp);
        Pixels expected;
        for (int r = 0; r < g.height; ++r)
            for (int col = 0; col < g.width; ++col)
                if (fonts::glyph_pixel(table, g, col, r))
                    for (int dx = 0; dx < c.size; ++dx)
                        for (int dy = 0; dy < c.size; ++dy)
                            expected.insert({kX + (g.left + col) * c.size + dx, kY + (table.ascent - g.top + r) * c.size + dy});
        EXPECT_EQ(lit(), expected) << c.name;
        EXPECT_EQ(end, kX + static_cast<int>(g.advance) * c.size) << c.name << ": the pen moves by the advance";
    }
}

// The blank columns between two glyphs drawn one after the other: what the two glyphs'
// bearings leave, no more (a j once stood six columns off the letter before it).
TEST_F(FontDrawing, LatinLettersStandAtTheFontsOwnSpacing) {
    const std::pair<char, char> pairs[] = {{'e', 'j'}, {'i', 'j'}, {'o', 'f'}, {'r', 'y'}};
    for (const TextFont* font : {&unicode::kNotoSans16, &unicode::kNotoSans24}) {
        for (const auto& [a, b] : pairs) {
            clean();
            const char one[] = {a};
            const int x = unicode::draw_font_text(40, 40, one, 1, *font, kInk);
            const Pixels first = lit();
            const char two[] = {b};
            unicode::draw_font_text(x, 40, two, 1, *font, kInk);
            const Pixels second = minus(lit(), first);
            const fonts::BitmapGlyph& ga = glyph(*font, static_cast<unsigned char>(a));
            const fonts::BitmapGlyph& gb = glyph(*font, static_cast<unsigned char>(b));
            const int bearings = (static_cast<int>(ga.advance) - ga.left - ga.width) + gb.left;
            EXPECT_EQ(min_x(second) - max_x(first) - 1, bearings) << a << b;
            EXPECT_LE(min_x(second) - max_x(first) - 1, font->bitmap->em / 8) << a << b << ": no wide gap";
        }
    }
}

// ؟ ، ؛ after a word in right-to-left text: the blank columns between the word's last
// letter and the mark are the two glyphs' own side bearings, at every size.
TEST_F(FontDrawing, ArabicPunctuationStandsAtTheFontsOwnSpacing) {
    struct Case {
        const char* word;       // ends in an alef (right-joining: its final form)
        char32_t mark;
    };
    const Case cases[] = {{"چرا؟", 0x061F}, {"ما،", 0x060C}, {"ما؛", 0x061B}};
    for (const TextFont* font : {&unicode::kNotoSans16, &unicode::kNotoSans24}) {
        for (const Case& c : cases) {
            for (int size : {1, 2}) {
                clean();
                const std::string word(c.word);
                const std::string letters = word.substr(0, word.size() - 2);
                const unicode::TextBox box{0, 0, 300, 200};
                draw_in_box(letters, *font, size, box);
                const Pixels without = lit();
                clean();
                draw_in_box(word, *font, size, box);
                const Pixels with = lit();
                // The word stays at the box's right edge; the mark is drawn left of it.
                const fonts::BitmapGlyph& mark = glyph(*font, c.mark);
                const fonts::BitmapGlyph& alef = glyph(*font, 0x0627, unicode::Form::final);
                const Pixels mark_ink = minus(with, without);
                ASSERT_FALSE(mark_ink.empty()) << c.word;
                EXPECT_EQ(minus(without, with), Pixels{}) << c.word << ": the word stays where it was";
                const int word_left = min_x(without);
                const int bearings = (static_cast<int>(mark.advance) - mark.left - mark.width) + alef.left;
                EXPECT_EQ(word_left - max_x(mark_ink) - 1, bearings * size) << c.word << " size " << size;
            }
        }
    }
}

// A haraka stands one clear row over (or under) its own letter's ink: higher over an alef
// than over a beh, never at one height for every letter.
TEST_F(FontDrawing, HarakatStandAtTheirLettersOwnHeight) {
    struct Case {
        const char* letter;
        const char* with_mark;
        bool above;
    };
    const Case cases[] = {
        {"ب", "بَ", true}, {"ا", "اَ", true}, {"ر", "رُ", true}, {"ب", "بِ", false}, {"ط", "طِ", false},
    };
    for (const TextFont* font : {&unicode::kNotoSans16, &unicode::kNotoSans24}) {
        std::vector<int> tops;
        for (const Case& c : cases) {
            for (int size : {1, 2}) {
                clean();
                draw_in_box(c.letter, *font, size);
                const Pixels letter = lit();
                clean();
                draw_in_box(c.with_mark, *font, size);
                const Pixels mark = minus(lit(), letter);
                ASSERT_FALSE(mark.empty()) << c.with_mark;
                EXPECT_EQ(minus(letter, lit()), Pixels{}) << c.with_mark << ": the letter stays as it was";
                if (c.above)
                    EXPECT_EQ(max_y(mark) + 1 + size, min_y(letter)) << c.with_mark << " size " << size;
                else
                    EXPECT_EQ(min_y(mark) - 1 - size, max_y(letter)) << c.with_mark << " size " << size;
                if (size == 1 && c.above) tops.push_back(min_y(mark));
            }
        }
        EXPECT_LT(tops[1], tops[0]) << "the fatha over alef stands higher than over beh";
    }
}

// Latin and Persian strokes of one weight: the stem of l and of alef as wide (at 24 px within
// the pixel the hinting rounds), so Latin words do not dominate a Persian line.
TEST_F(FontDrawing, LatinAndPersianStemsHaveOneWeight) {
    const auto stem_width = [&](const TextFont& font, const char* letter) {
        clean();
        unicode::draw_font_text(100, 50, letter, static_cast<int>(std::string(letter).size()), font, kInk);
        const Pixels ink = lit();
        const int middle = (min_y(ink) + max_y(ink)) / 2;
        int width = 0;
        for (const auto& [x, y] : ink) width += y == middle;
        return width;
    };
    for (const TextFont* font : {&unicode::kNotoSans16, &unicode::kNotoSans24}) {
        const int latin = stem_width(*font, "l"), persian = stem_width(*font, "\xD8\xA7");
        EXPECT_GE(latin, 1);
        EXPECT_LE(std::abs(latin - persian), font == &unicode::kNotoSans16 ? 0 : 1)
            << "l " << latin << " px, alef " << persian << " px";
    }
}

TEST_F(FontDrawing, SmoothInkIsBlendedAgainstAPaintedBackgroundAndCutWithoutOne) {
    const std::string text = "سلام Sun";
    const unicode::TextBox box{10, 10, 300, 60};
    // With the background painted: every pixel of the line's cells is ink, paper or between.
    tftlcd_text_highlight_on();
    draw_in_box(text, unicode::kNotoSans16Smooth, 1, box);
    int between = 0, cells = 0;
    for (int y = 10; y < 10 + unicode::kNotoSans16Smooth.line_height(); ++y)
        for (int x = 10; x < 310; ++x) {
            const std::uint16_t c = panel().screen(x, y);
            if (c == kPaper) continue;
            ++cells;
            // Ink white over blue paper: red and green from 0 up, blue full.
            EXPECT_EQ(c & 0x1F, 0x1F) << x << "," << y;
            if (c != kInk && c != kMarker) {
                ++between;
                const int red = c >> 11, green = (c >> 5) & 0x3F;  // the same share of the ink in both
                EXPECT_LE(std::abs(red * 63 - green * 31), 63) << "red and green apart at " << x << "," << y;
            }
        }
    EXPECT_GT(between, 40) << "anti-aliased edges";
    EXPECT_GT(cells, 1000) << "the cells painted";

    // Without it: only full ink is written, where the table's value is at least half.
    clean();
    start_log();
    draw_in_box(text, unicode::kNotoSans16Smooth, 1, box);
    for (const std::uint16_t v : pixel_values()) EXPECT_EQ(v, kInk);
    const Pixels smooth = not_paper();
    clean();
    draw_in_box(text, unicode::kNotoSans16, 1, box);
    const Pixels mono = not_paper();
    EXPECT_GT(smooth.size(), mono.size() / 2) << "about as much ink as the 1-bit table";
    EXPECT_LT(smooth.size(), mono.size() * 2);
}

// Joined letters reach into each other's cells: painting the cells first keeps that ink.
TEST_F(FontDrawing, APaintedBackgroundCoversNoInk) {
    for (const TextFont* font : {&unicode::kNotoSans16, &unicode::kNotoSans24Smooth}) {
        const std::string text = "ببببب کتاب‌ها";
        clean();
        draw_in_box(text, *font);
        const Pixels plain = lit();
        clean();
        tftlcd_text_highlight_on();
        draw_in_box(text, *font);
        if (font->bitmap->bits_per_pixel == 1) {
            EXPECT_EQ(lit(), plain);
        } else {
            // Blended: each pixel drawn without the background is at least half ink with it.
            for (const auto& [x, y] : plain) EXPECT_GE(panel().screen(x, y) >> 11, 15) << x << "," << y;
        }
        EXPECT_GT(lit(kMarker).size(), plain.size()) << "the cells are painted";
    }
}

TEST_F(FontDrawing, TheSelectedFontSetsGlyphsAndLineHeight) {
    struct Case {
        const TextFont* selected;
        const TextFont* in_options;
        int line;
    };
    const Case cases[] = {
        {nullptr, nullptr, unicode::kNotoSans16.line_height()},
        {&unicode::kNotoSans24, nullptr, unicode::kNotoSans24.line_height()},
        {&unicode::kNotoSans24, &unicode::kTables12x16, 16},
        {&unicode::kTables12x16, nullptr, 16},
        {&unicode::kTables12x16, &unicode::kNotoSans16Smooth, unicode::kNotoSans16Smooth.line_height()},
    };
    EXPECT_EQ(unicode::kNotoSans16.line_height(), 25);
    EXPECT_EQ(&unicode::selected_text_font(), &unicode::kNotoSans16) << "the default";
    for (const Case& c : cases) {
        clean();
        unicode::set_text_font(c.selected);
        tftlcd_goto_xy(0, 30);
        unicode::TextOptions options;
        options.font = c.in_options;
        unicode::draw_utf8("سلام", 8, options);
        EXPECT_EQ(y_font, 30 + c.line);
        EXPECT_GT(max_y(not_paper()), 30 + c.line / 2);
        EXPECT_LT(max_y(not_paper()), 30 + c.line);
    }
    unicode::set_text_font(nullptr);
    EXPECT_EQ(&unicode::selected_text_font(), &unicode::kNotoSans16);
}

TEST_F(FontDrawing, NothingIsWrittenOffTheScreen) {
    struct Case {
        int x, y, size;
    };
    const Case cases[] = {{310, 10, 1}, {-20, 10, 2}, {100, 225, 3}, {100, -30, 2}, {400, 10, 1}, {100, 300, 1}};
    for (const Case& c : cases) {
        for (const TextFont* font : {&unicode::kNotoSans24, &unicode::kNotoSans24Smooth}) {
            clean();
            tftlcd_text_highlight_on();
            start_log();
            unicode::draw_font_text(c.x, c.y, "Wg\xD8\xA8", 4, *font, kInk, kMarker, c.size);
            for (const testing_support::ScreenPoint& p : screen_writes()) {
                EXPECT_GE(p.x, 0);
                EXPECT_LT(p.x, 320);
                EXPECT_GE(p.y, 0);
                EXPECT_LT(p.y, 240);
            }
        }
    }
}

}  // namespace

// The clip rectangle bounds the Unicode path as it bounds every other drawing: with it, the
// screen is the drawing without it cut to it, pixel for pixel, on the transparent and the
// painted paths, smooth and one-bit, at size 1 and larger.
TEST_F(FontDrawing, TheClipRectangleCutsTheTextToItself) {
    struct Clip {
        int x0, y0, x1, y1;
    };
    const Clip clips[] = {{20, 12, 60, 30}, {0, 0, 319, 239}, {45, 0, 45, 239}, {0, 20, 319, 20}};
    const std::string text = "Wg\xD8\xA8\xD9\x84 Ag";
    for (const TextFont* font : {&unicode::kNotoSans16, &unicode::kNotoSans24Smooth})
        for (const bool painted : {false, true})
            for (const int size : {1, 2})
                for (const Clip& c : clips) {
                    SCOPED_TRACE(testing::Message() << (font == &unicode::kNotoSans16 ? "16 px" : "24 px smooth")
                                                    << (painted ? ", painted" : "") << ", size " << size << ", clip "
                                                    << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
                    const auto draw = [&] {
                        clean();
                        unicode::draw_font_text(10, 8, text.data(), static_cast<int>(text.size()), *font, kInk,
                                                painted ? kMarker : -1, size);
                    };
                    draw();
                    std::vector<std::uint16_t> whole(320 * 240);
                    for (int y = 0; y < 240; ++y)
                        for (int x = 0; x < 320; ++x) whole[static_cast<std::size_t>(y * 320 + x)] = panel().screen(x, y);
                    tftlcd_set_clip(c.x0, c.y0, c.x1, c.y1);
                    draw();
                    tftlcd_reset_clip();
                    int differing = 0;
                    for (int y = 0; y < 240; ++y)
                        for (int x = 0; x < 320; ++x) {
                            const bool inside = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                            const std::uint16_t expected = inside ? whole[static_cast<std::size_t>(y * 320 + x)] : kPaper;
                            if (panel().screen(x, y) != expected) ++differing;
                        }
                    EXPECT_EQ(differing, 0);
                }
}
