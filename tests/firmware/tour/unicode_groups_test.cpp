// The tour's Unicode groups laid out in their fonts: every box shows what its case says of its
// text (all of it inside the box and the screen, nothing, or cut only by the screen's edge),
// no character draws the missing-glyph box, the wrapped paragraph fits its two boxes and the
// pen's lines end on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lcd.h"
#include "persian/attributes.h"
#include "tests/support/board_fixture.h"
#include "tools/tft32/board/unicode_text.h"
#include "tour/unicode_groups.h"
#include "unicode/utf.h"

namespace {

using tour::Fit;

struct Placement {
    int laid_out = 0;  // code units, or glyphs for prepared text
    std::vector<unicode::PlacedChar> drawn;  // the characters on a line that draw a glyph
};

void collect(const unicode::PlacedChar& placed, void* context) {
    if (placed.visual_index >= 0 && placed.glyph != 0) static_cast<Placement*>(context)->drawn.push_back(placed);
}

// A drawn character's cell: its advance along its line, the line's height down.
struct Cell {
    int left, right, top, bottom;  // inclusive columns and rows of the screen
};
Cell cell_of(const unicode::PlacedChar& p, int line_rows) {
    // The pen counts columns leftwards from screen column 317.
    return {317 - p.pen_x - p.advance + 1, 317 - p.pen_x, p.pen_y, p.pen_y + line_rows - 1};
}

bool inside(const Cell& c, const unicode::TextBox& box) {
    return c.left >= box.x && c.right < box.x + box.width && c.top >= box.y && c.bottom < box.y + box.height;
}
bool on_screen(const Cell& c) { return c.left >= 0 && c.right < WIDTH && c.top >= 0 && c.bottom < HEIGHT; }

std::string utf8_of_utf16(const char16_t* text, int length) {
    std::string out;
    for (int i = 0; i < length;) {
        const unicode::Decoded d = unicode::decode_utf16(text + i, length - i);
        out += tft32::text::utf8_of(d.code_point);
        i += d.length;
    }
    return out;
}

class TourUnicodeGroups : public testing_support::BoardTest {
protected:
    void SetUp() override { bring_up(); }

    // Checks one box against what it is meant to show; `length` is what a whole layout returns.
    void expect_fit(const Placement& p, int length, const unicode::TextOptions& options, Fit fit) {
        const unicode::TextFont& font = options.font != nullptr ? *options.font : unicode::selected_text_font();
        const int line_rows = font.line_height() * options.size;
        switch (fit) {
            case Fit::nothing:
                EXPECT_TRUE(p.drawn.empty()) << p.drawn.size() << " characters drawn";
                return;
            case Fit::whole:
            case Fit::cut: {
                EXPECT_EQ(p.laid_out, length) << "the whole text is laid out";
                ASSERT_FALSE(p.drawn.empty());
                bool past_the_edge = false;
                for (const unicode::PlacedChar& placed : p.drawn) {
                    SCOPED_TRACE("U+" + std::to_string(static_cast<unsigned>(placed.glyph)) + " at offset " +
                                 std::to_string(placed.offset));
                    EXPECT_FALSE(placed.missing) << "drawn as the missing-glyph box";
                    const Cell c = cell_of(placed, line_rows);
                    if (fit == Fit::whole) {
                        EXPECT_TRUE(inside(c, *options.box) && on_screen(c));
                    } else {  // a cut box's lines lie in the box; only the screen's edge cuts them
                        EXPECT_TRUE(c.top >= options.box->y && c.bottom < options.box->y + options.box->height);
                    }
                    past_the_edge = past_the_edge || !on_screen(c);
                }
                EXPECT_EQ(past_the_edge, fit == Fit::cut) << (fit == Fit::cut ? "nothing is cut" : "something is cut");
                return;
            }
        }
    }
};

TEST_F(TourUnicodeGroups, EveryTextCaseShowsWhatItIsMeantTo) {
    for (const tour::UnicodeCase& c : tour::kUnicodeTexts) {
        SCOPED_TRACE(c.text);
        unicode::TextOptions options;
        options.size = c.size;
        options.box = &c.box;
        options.direction = c.direction;
        const int length = static_cast<int>(std::string(c.text).size());
        Placement p;
        p.laid_out = unicode::layout_utf8(c.text, length, options, collect, &p);
        expect_fit(p, length, options, c.fit);
    }
}

TEST_F(TourUnicodeGroups, EveryAttributeCaseShowsWhatItIsMeantTo) {
    const std::string utf16_as_utf8 =
        utf8_of_utf16(tour::kUtf16Text, static_cast<int>(sizeof tour::kUtf16Text / sizeof tour::kUtf16Text[0]) - 1);
    for (const tour::AttributeCase& c : tour::kAttributeCases) {
        unicode::TextOptions options;
        options.box = &c.box;
        options.font = c.font;
        options.size = c.size;
        Placement p;
        int length = 0;
        if (c.input == tour::Input::prepared) {
            length = tour::kPreparedTitle.size();
            p.laid_out = unicode::layout_glyph_text(tour::kPreparedTitle.data(), length, options, collect, &p);
        } else {
            const std::string text = c.input == tour::Input::utf8 ? std::string(c.utf8) : utf16_as_utf8;
            length = static_cast<int>(text.size());
            p.laid_out = unicode::layout_utf8(text.data(), length, options, collect, &p);
        }
        SCOPED_TRACE("the box at row " + std::to_string(c.box.y) + ", column " + std::to_string(c.box.x));
        expect_fit(p, length, options, c.fit);
    }
}

TEST_F(TourUnicodeGroups, TheParagraphFitsItsTwoBoxesAndThePenLinesEndOnTheScreen) {
    const int length = static_cast<int>(sizeof tour::kLongParagraph - 1);
    unicode::TextOptions options;
    options.box = &tour::kNarrow;
    Placement first;
    first.laid_out = unicode::layout_utf8(tour::kLongParagraph, length, options, collect, &first);
    ASSERT_GT(first.laid_out, 0);
    ASSERT_LT(first.laid_out, length) << "the narrow box wraps and stops before the end";
    expect_fit(first, first.laid_out, options, Fit::whole);
    options.box = &tour::kRest;
    Placement rest;
    rest.laid_out = unicode::layout_utf8(tour::kLongParagraph + first.laid_out, length - first.laid_out, options,
                                         collect, &rest);
    expect_fit(rest, length - first.laid_out, options, Fit::whole);

    // The pen's lines, drawn: each whole, the next below it, the last ending on the screen.
    tftlcd_goto_xy(tour::kPenLineX, tour::kPenLineY);
    for (const char* line : tour::kPenLines) {
        const int top = y_font;
        const int line_length = static_cast<int>(std::string(line).size());
        EXPECT_EQ(unicode::draw_utf8(line, line_length), line_length) << line;
        EXPECT_EQ(y_font, top + unicode::selected_text_font().line_height()) << line;
    }
    EXPECT_LE(y_font, HEIGHT);
}

}  // namespace
