// The Persian and Latin font of the Unicode text path against the dictionary and the
// character sets a Persian text meets: no character drawn as the missing-glyph box, and every
// letter that GNU FriBidi shapes into a presentation form drawn by that very form's glyph of
// the font (no fallback to another form), at both sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/unicode_oracle/fribidi_reference.h"
#include "unicode/font.h"
#include "unicode/text.h"

namespace {

using namespace oracle;

struct NamedFont {
    const char* name;
    const unicode::TextFont* font;
};
const NamedFont kFonts[] = {{"16 px", &unicode::kNotoSans16}, {"24 px", &unicode::kNotoSans24}};

std::string utf8(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | cp >> 18);
        s += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// The code points UnicodeData.txt assigns in [first, last].
std::vector<char32_t> assigned(char32_t first, char32_t last) {
    std::ifstream in(std::string(TFT32_UNICODE_DATA) + "/UnicodeData.txt");
    std::vector<char32_t> out;
    std::string line;
    while (std::getline(in, line)) {
        const char32_t cp = static_cast<char32_t>(std::stoul(line.substr(0, line.find(';')), nullptr, 16));
        if (cp >= first && cp <= last) out.push_back(cp);
    }
    return out;
}

struct Boxes {
    std::vector<int> offsets;
    std::vector<std::string> found;
};

// Lays `text` out in `font` and lists every character drawn as the box.
std::vector<std::string> boxes_in(const std::string& text, const unicode::TextFont& font) {
    Boxes b;
    const unicode::TextBox wide{-4000, 0, 4300, 200};
    unicode::TextOptions options;
    options.box = &wide;
    options.font = &font;
    unicode::layout_utf8(text.data(), static_cast<int>(text.size()), options,
                         [](const unicode::PlacedChar& p, void* context) {
                             if (!p.missing) return;
                             char name[16];
                             std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(p.shaped.code_point()));
                             static_cast<Boxes*>(context)->found.push_back(name);
                         },
                         &b);
    return b.found;
}

TEST(TextFontCoverage, NoCharacterOfLatin1GeneralPunctuationOrTheListedSymbolsIsABox) {
    std::vector<char32_t> chars = assigned(0x20, 0x7E);
    for (char32_t cp : assigned(0xA0, 0xFF)) chars.push_back(cp);
    for (char32_t cp : assigned(0x2000, 0x206F)) chars.push_back(cp);
    // Persian digits and separators, Arabic digits, ٪ ، ؛ ؟ « », ZWNJ, ZWJ, × ÷ ° © ® ™ ‰ … ﷼.
    for (char32_t cp : {0x06F0, 0x06F9, 0x0660, 0x0669, 0x066A, 0x066B, 0x066C, 0x060C, 0x061B, 0x061F, 0x00AB, 0x00BB,
                        0x200C, 0x200D, 0x00D7, 0x00F7, 0x00B0, 0x00A9, 0x00AE, 0x2122, 0x2030, 0x2026, 0xFDFC})
        chars.push_back(cp);
    ASSERT_GT(chars.size(), 280u) << "the character data seems missing";
    for (const NamedFont& f : kFonts) {
        std::vector<std::string> boxes;
        for (char32_t cp : chars)
            for (const std::string& b : boxes_in("a" + utf8(cp) + "a", *f.font)) boxes.push_back(b);
        EXPECT_EQ(boxes, std::vector<std::string>{}) << f.name;
    }
}

TEST(TextFontCoverage, TheArabicBlockAsPersianAndArabicUseItHasNoBox) {
    // Between two beh, so that each letter is asked in the forms its joining gives it.
    for (const NamedFont& f : kFonts) {
        std::vector<std::string> boxes;
        for (char32_t cp : assigned(0x0600, 0x06FF))
            if (cp != 0x061D)  // new in Unicode 14: not in the font
                for (const std::string& b : boxes_in(utf8(0x0628) + utf8(cp) + utf8(0x0628), *f.font)) boxes.push_back(b);
        EXPECT_EQ(boxes, std::vector<std::string>{}) << f.name;
    }
}

TEST(TextFontCoverage, ACharacterOutsideTheFontIsReportedAsABox) {
    // Tamil and Thai are in neither source font: the detector above can fail.
    for (const NamedFont& f : kFonts)
        EXPECT_EQ(boxes_in(utf8(0x0B85) + " " + utf8(0x0E01), *f.font), (std::vector<std::string>{"U+0B85", "U+0E01"}))
            << f.name;
}

TEST(TextFontCoverage, EveryDictionaryWordHasNoBoxAndFriBidisFormsAreTheFontsOwn) {
    const PresentationForms forms;
    ASSERT_FALSE(forms.empty());
    for (const NamedFont& f : kFonts) {
        std::ifstream in(TFT32_PERSIAN_DICTIONARY);
        ASSERT_TRUE(in) << "cannot read " TFT32_PERSIAN_DICTIONARY " (Debian package myspell-fa)";
        std::string line;
        std::getline(in, line);  // the word count
        long words = 0, letters = 0;
        std::vector<std::string> boxes, fallbacks;
        std::vector<char32_t> text;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string word = line.substr(0, line.find('/'));
            if (word.empty()) continue;
            ++words;
            for (const std::string& b : boxes_in(word, *f.font))
                if (boxes.size() < 10) boxes.push_back(word + ": " + b);
            const Result theirs = fribidi_layout(text_of(word, text), forms);
            for (std::size_t i = 0; i < text.size(); ++i) {
                const Shown& s = theirs.shown[i];
                if (s.glyph == 0 || !forms.has_form(s.glyph, s.form)) continue;  // no presentation form of it
                ++letters;
                // The font must hold exactly this letter in exactly this form.
                if (!fonts::find_glyph(*f.font->bitmap, fonts::glyph_key(s.glyph, static_cast<unsigned>(s.form))) &&
                    fallbacks.size() < 10)
                    fallbacks.push_back(word + ": " + hex(s.glyph) + " " + form_name(s.form));
            }
        }
        ASSERT_GT(words, 300000) << "the dictionary seems truncated";
        EXPECT_GT(letters, 2000000) << "FriBidi shaped the letters";
        EXPECT_EQ(boxes, std::vector<std::string>{}) << f.name;
        EXPECT_EQ(fallbacks, std::vector<std::string>{}) << f.name;
        std::printf("%s: %ld words, %ld shaped letters, each drawn by its own form's glyph, no box\n", f.name, words,
                    letters);
    }
}

TEST(TextFontCoverage, EachSizesSmoothTableHoldsTheSameGlyphsWithTheSameMetrics) {
    const std::pair<const unicode::TextFont*, const unicode::TextFont*> pairs[] = {
        {&unicode::kNotoSans16, &unicode::kNotoSans16Smooth}, {&unicode::kNotoSans24, &unicode::kNotoSans24Smooth}};
    for (const auto& [mono, smooth] : pairs) {
        const fonts::BitmapFont& a = *mono->bitmap;
        const fonts::BitmapFont& b = *smooth->bitmap;
        ASSERT_EQ(a.glyph_count, b.glyph_count);
        EXPECT_EQ(a.bits_per_pixel, 1);
        EXPECT_EQ(b.bits_per_pixel, 4);
        for (int i = 0; i < a.glyph_count; ++i) {
            EXPECT_EQ(a.keys[i], b.keys[i]);
            EXPECT_EQ(a.glyphs[i].advance, b.glyphs[i].advance) << std::hex << a.keys[i];
        }
    }
}

}  // namespace
