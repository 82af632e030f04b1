// Texts prepared at build time equal the run-time conversion, and draw the same pixels, in
// the same order, as the UTF-8 they came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "lcd.h"
#include "unicode/text.h"

namespace {

template <int N>
std::vector<unicode::GlyphChar> as_vector(const unicode::PreparedText<N>& text) {
    return {text.data(), text.data() + text.size()};
}

std::vector<unicode::GlyphChar> at_run_time(const std::string& text) {
    std::vector<unicode::GlyphChar> out(text.size() + 1);
    std::vector<char32_t> scratch(text.size() + 1);
    const int n = unicode::prepare_utf8(text.data(), static_cast<int>(text.size()), out.data(), scratch.data(),
                                        static_cast<int>(text.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

#define PREPARED_CASE(literal) \
    std::pair { as_vector(unicode::prepared_text<u8##literal>), std::string(literal) }

TEST(PreparedText, EqualsTheRunTimeConversion) {
    const auto cases = {
        PREPARED_CASE("می‌خواهم کتاب‌ها را بخوانم، ولی لازم است؟ (۱۴۰۳)"),
        PREPARED_CASE("حتماً لا بلا سؤال مسئله"),
        PREPARED_CASE("KZR\n۱۴۰۳/۰۱/۰۱"),
        PREPARED_CASE(""),
    };
    for (const auto& [prepared, text] : cases) EXPECT_EQ(prepared, at_run_time(text)) << text;
    static_assert(unicode::prepared_text<u8"لا">.size() == 2);
    static_assert(unicode::prepared_text<u8"لا">.data()[0].kind() == unicode::GlyphKind::hidden);
    static_assert(unicode::prepared_text<u8"لا">.data()[1].kind() == unicode::GlyphKind::ligature);
}

class PreparedDrawing : public testing_support::BoardTest {};

TEST_F(PreparedDrawing, DrawsAsTheUtf8ItCameFrom) {
    bring_up();
    constexpr auto& kText = unicode::prepared_text<u8"می‌خواهم کتاب‌ها را بخوانم، ولی (۱۴۰۳)">;
    const std::string utf8 = "می‌خواهم کتاب‌ها را بخوانم، ولی (۱۴۰۳)";
    const unicode::TextBox box{20, 10, 200, 100};
    unicode::TextOptions options;
    options.box = &box;
    options.size = 2;

    tftlcd_set_font_color(0xFFFF);
    start_log();
    EXPECT_EQ(unicode::draw_glyph_text(kText.data(), kText.size(), options), kText.size());
    const auto from_prepared = log();
    start_log();
    EXPECT_EQ(unicode::draw_utf8(utf8.data(), static_cast<int>(utf8.size()), options), static_cast<int>(utf8.size()));
    EXPECT_FALSE(log().empty());
    EXPECT_EQ(testing_support::first_difference(from_prepared, log()), "");
}

// Prepared texts are shaped without levels; a paragraph whose word a directional mark, an
// embedding or an override splits is shaped again when drawn, so it still draws as its UTF-8.
TEST_F(PreparedDrawing, WordsSplitByDirectionalFormattingDrawAsTheUtf8) {
    bring_up();
    const unicode::TextBox box{20, 10, 280, 100};
    unicode::TextOptions options;
    options.box = &box;
    tftlcd_set_font_color(0xFFFF);
    struct Case {
        std::vector<unicode::GlyphChar> prepared;
        std::string utf8;
    };
    const Case cases[] = {
        {as_vector(unicode::prepared_text<u8"کتاب\u200Eها">), "کتاب\u200Eها"},
        {as_vector(unicode::prepared_text<u8"کت\u202Bاب\u202C لا">), "کت\u202Bاب\u202C لا"},
        {as_vector(unicode::prepared_text<u8"\u202Dکتاب\u202C">), "\u202Dکتاب\u202C"},
    };
    for (const Case& c : cases) {
        // The prepared forms are not the laid-out ones: each case needs shaping again.
        std::vector<unicode::GlyphChar> laid_out(c.prepared.size());
        unicode::layout_glyph_text(
            c.prepared.data(), static_cast<int>(c.prepared.size()), options,
            [](const unicode::PlacedChar& placed, void* context) {
                (*static_cast<std::vector<unicode::GlyphChar>*>(context))[static_cast<std::size_t>(placed.offset)] =
                    placed.shaped;
            },
            &laid_out);
        EXPECT_NE(laid_out, c.prepared) << c.utf8;
        tftlcd_fill(0);
        start_log();
        unicode::draw_glyph_text(c.prepared.data(), static_cast<int>(c.prepared.size()), options);
        const auto from_prepared = log();
        tftlcd_fill(0);
        start_log();
        unicode::draw_utf8(c.utf8.data(), static_cast<int>(c.utf8.size()), options);
        EXPECT_EQ(testing_support::first_difference(from_prepared, log()), "") << c.utf8;
    }
}

}  // namespace
