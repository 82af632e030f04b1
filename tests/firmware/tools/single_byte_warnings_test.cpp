// What `tft32 text --single-byte` warns of, against what the two paths draw on the simulated
// panel: every code point of the Basic Multilingual Plane (all a single-byte text can hold)
// is drawn between two x through the single-byte path (unicode2ascii + tftlcd_putsf_mix) and
// through the Unicode path, and a warning is given exactly where the pictures differ or the
// single-byte path draws the missing-glyph box.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/board_fixture.h"
#include "lcd.h"
#include "unicode/font.h"
#include "tools/tft32/board/unicode_text.h"

namespace {

constexpr std::uint16_t kPaper = 0x0000, kInk = 0xFFFF;

class SingleByteWarnings : public testing_support::BoardTest {
protected:
    void SetUp() override {
        bring_up();
        tftlcd_set_font_color(kInk);
        tftlcd_text_highlight_off();
        tftlcd_italic_off();
        tftlcd_font_effect(0);
        tftlcd_en_num();

        // Measured and compared in the 12x16 tables' 16-row lines (the single-byte path's own glyphs).
        unicode::set_text_font(&unicode::kTables12x16);
    }
    // The top line of the screen, where both paths draw one character with its right end at
    // column 317.
    std::vector<std::uint16_t> top_line() {
        std::vector<std::uint16_t> s;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 320; ++x) s.push_back(panel().screen(x, y));
        return s;
    }
    std::vector<std::uint16_t> single_byte_picture(unsigned char byte) {
        paint_gram(kPaper);
        const unsigned char text[4] = {'x', byte, 'x', 0};
        tftlcd_goto_xy(0, 0);
        tftlcd_putsf_mix(text, 1);
        return top_line();
    }
    std::vector<std::uint16_t> unicode_picture(const std::string& middle) {
        paint_gram(kPaper);
        const std::string text = "x" + middle + "x";
        const unicode::TextBox box{0, 0, 318, 16};
        unicode::TextOptions options;
        options.box = &box;
        options.align = unicode::Align::right;
        unicode::draw_utf8(text.data(), static_cast<int>(text.size()), options);
        return top_line();
    }
};

unsigned char converted(char32_t cp) {
    char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8 & 0xFF), 0, 0};
    char out[2] = {};
    unicode2ascii(in, out);
    return static_cast<unsigned char>(out[0]);
}

TEST_F(SingleByteWarnings, WarnExactlyWhereTheTwoPathsDrawACharacterDifferently) {
    // Each path's picture is drawn once per thing that decides it: the byte for the
    // single-byte path, what the layout places for the Unicode path.
    std::map<unsigned char, std::vector<std::uint16_t>> single;
    std::map<std::tuple<char32_t, int, bool, bool>, std::vector<std::uint16_t>> unicode_drawn;
    const std::vector<std::uint16_t> box_picture = unicode_picture("\uFFFD");
    int warned = 0, wrong = 0;
    for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // surrogates: no character of a UTF-8 text
        if (cp == 0x0A || cp == 0x0D) continue;      // a line break on both paths
        const unsigned char byte = converted(cp);
        bool differs = byte == 0 || byte == 0x0D;  // the text ends / the line breaks
        if (!differs) {
            if (!single.count(byte)) single[byte] = single_byte_picture(byte);
            const std::string text = tft32::text::utf8_of(cp);
            const std::string between = "x" + text + "x";
            unicode::PlacedChar first{};
            bool placed = false;
            unicode::TextOptions options;
            const unicode::TextBox box{0, 0, 318, 16};
            options.box = &box;
            struct Capture {
                unicode::PlacedChar* first;
                bool* placed;
            } capture{&first, &placed};
            unicode::layout_utf8(between.data(), static_cast<int>(between.size()), options,
                                 [](const unicode::PlacedChar& p, void* c) {
                                     auto& k = *static_cast<Capture*>(c);
                                     if (p.offset != 1) return;  // the character between the x
                                     *k.first = p;
                                     *k.placed = true;
                                 },
                                 &capture);
            // Every character without a glyph draws the same box.
            const bool drawn = placed && first.visual_index >= 0 && first.glyph != 0;
            const auto key = std::make_tuple(drawn && !first.missing ? first.glyph : char32_t{0},
                                             static_cast<int>(first.shaped.form()), first.missing, drawn);
            if (!unicode_drawn.count(key)) unicode_drawn[key] = unicode_picture(text);
            differs = single[byte] != unicode_drawn[key] || single[byte] == box_picture;
        }
        const std::string warning = tft32::text::single_byte_difference(cp);
        warned += !warning.empty();
        if (warning.empty() == differs && ++wrong <= 20) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp) << (differs ? " drawn differently, no warning"
                                                                                      : " drawn alike, warned: ")
                          << warning;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(warned, 0);
}

// The characters a reader meets most, each said as what it is drawn as.
TEST_F(SingleByteWarnings, NameWhatTheCharacterIsDrawnAs) {
    const struct {
        const char* name;
        char32_t cp;
        const char* said;
    } cases[] = {
        {"Arabic percent sign", 0x066A, "'j'"},
        {"em dash", 0x2014, "\u06F4"},
        {"ellipsis", 0x2026, "'&'"},
        {"tatweel", 0x0640, "'@'"},
        {"Arabic decimal separator", 0x066B, "'k'"},
        {"Arabic thousands separator", 0x066C, "'l'"},
        {"e acute", 0x00E9, "box"},
        {"euro sign", 0x20AC, "box"},
        {"right-to-left embedding", 0x202B, "where the Unicode path draws nothing"},
        {"a C1 control", 0x0085, "drawn as"},
        {"NUL", 0x0000, "ends the text"},
        {"a zero low byte", 0x0600, "ends the text"},
    };
    for (const auto& c : cases) {
        const std::string warning = tft32::text::single_byte_difference(c.cp);
        EXPECT_NE(warning.find(c.said), std::string::npos) << c.name << ": " << warning;
    }
    for (char32_t ascii = 0x20; ascii <= 0x7E; ++ascii)
        EXPECT_EQ(tft32::text::single_byte_difference(ascii), "") << static_cast<char>(ascii);
    for (const char32_t same : {char32_t{0x0628}, char32_t{0x06CC}, char32_t{0x06A9}, char32_t{0x0647}})
        EXPECT_EQ(tft32::text::single_byte_difference(same), "") << std::hex << static_cast<unsigned>(same);
}

}  // namespace
