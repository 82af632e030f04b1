// Shaping within direction runs and forced paragraph directions, against GNU FriBidi
// (fribidi_get_par_embedding_levels_ex with the same base direction, fribidi_join_arabic,
// fribidi_shape): the glyph and form of every character and the visual order of every
// character that keeps a level.
#include <gtest/gtest.h>

#include <fribidi.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fribidi_reference.h"

namespace {

using unicode::Direction;

struct DirectionPair {
    Direction ours;
    FriBidiParType theirs;
    const char* name;
};
constexpr DirectionPair kDirections[] = {
    {Direction::automatic, FRIBIDI_PAR_ON, "auto"},
    {Direction::left_to_right, FRIBIDI_PAR_LTR, "ltr"},
    {Direction::right_to_left, FRIBIDI_PAR_RTL, "rtl"},
};

std::string utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string describe(const std::u32string& text) {
    std::string out;
    char buf[12];
    for (char32_t c : text) {
        std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

// The visual order without the characters rule X9 removes (their place means nothing).
std::vector<int> kept_order(const std::vector<int>& visual, const std::vector<char32_t>& text) {
    std::vector<int> kept;
    for (int i : visual)
        if (i >= 0 && !unicode::bidi_removed_by_x9(unicode::bidi_class(text[static_cast<std::size_t>(i)])))
            kept.push_back(i);
    return kept;
}

enum class Compared { letters, everything };

// Lays `text` out both ways in direction `d`; an empty string when they agree, else what
// differs: the glyph and form of every letter, and with Compared::everything the glyph of
// every other character (mirroring) and the visual order too.
std::string compare(const std::u32string& text, const DirectionPair& d, const oracle::PresentationForms& forms,
                    Compared compared = Compared::everything) {
    std::vector<char32_t> points;
    const oracle::Result ours = oracle::our_layout(utf8(text), points, d.ours);
    // The order of rule L2 alone: FriBidi's default also keeps each mark after its letter.
    const oracle::Result theirs =
        oracle::fribidi_layout(points, forms, d.theirs, FRIBIDI_FLAGS_DEFAULT & ~FRIBIDI_FLAG_REORDER_NSM);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (ours.shown[i] == theirs.shown[i]) continue;
        // Only letters have forms: a character that draws nothing, a mark or tatweel has none
        // to agree on (FriBidi gives the ones between two joined letters the joins of both).
        const unicode::JoiningType type = unicode::joining_type(points[i]);
        const bool has_forms = type == unicode::JoiningType::dual_joining ||
                               type == unicode::JoiningType::right_joining ||
                               type == unicode::JoiningType::left_joining;
        if (!has_forms && (compared == Compared::letters || ours.shown[i].glyph == theirs.shown[i].glyph)) continue;
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s [%s]: character %zu: ours U+%04X %s, FriBidi U+%04X %s", d.name,
                      describe(text).c_str(), i, static_cast<unsigned>(ours.shown[i].glyph),
                      oracle::form_name(ours.shown[i].form), static_cast<unsigned>(theirs.shown[i].glyph),
                      oracle::form_name(theirs.shown[i].form));
        return buf;
    }
    if (compared == Compared::everything && kept_order(ours.visual, points) != kept_order(theirs.visual, points))
        return std::string(d.name) + " [" + describe(text) + "]: visual order";
    return "";
}

constexpr char32_t kBeh = 0x0628, kAlef = 0x0627, kLam = 0x0644, kHeh = 0x0647, kMeem = 0x0645;
constexpr char32_t kLrm = 0x200E, kRlm = 0x200F, kLre = 0x202A, kRle = 0x202B, kPdf = 0x202C, kLro = 0x202D,
                   kRlo = 0x202E, kLri = 0x2066, kRli = 0x2067, kPdi = 0x2069;

// The shapes that separate letters or keep them joined, each in all three directions.
TEST(DirectionRuns, FormsAndOrderAgreeWithFriBidiOnFormattingInsideWords) {
    const oracle::PresentationForms forms;
    ASSERT_FALSE(forms.empty());
    const std::u32string cases[] = {
        {kBeh, kLrm, kBeh},                               // an LRM between two letters
        {kBeh, kRlm, kBeh},                               // an RLM keeps the run: they join
        {kBeh, kBeh, kLre, kBeh, kBeh, kPdf, kBeh},       // a left-to-right embedding inside a word
        {kBeh, kBeh, kRle, kBeh, kBeh, kPdf, kBeh},       // a right-to-left one (one level deeper)
        {kBeh, kLri, kBeh, kHeh, kPdi, kBeh},             // an isolate inside a word
        {kBeh, kRli, kPdi, kBeh},                         // an empty isolate
        {kLam, kLrm, kAlef},                              // no lam-alef ligature across an LRM
        {kLam, kRle, kAlef, kPdf},                        // nor across an embedding
        {kLro, kBeh, kBeh, kMeem, kHeh, kPdf},            // a left-to-right override: joined as drawn
        {kLro, kBeh, kAlef, kLam, kAlef, kBeh, kPdf},     // and alef, lam-alef under it
        {kRlo, kBeh, kBeh, kHeh, kPdf},                   // a right-to-left override changes nothing
        {kBeh, kLro, kBeh, kBeh, kPdf, kBeh},             // an override inside a word
        {kBeh, 0x064E, kLrm, kBeh},                       // an LRM after a mark
    };
    for (const std::u32string& text : cases)
        for (const DirectionPair& d : kDirections) EXPECT_EQ(compare(text, d, forms), "");
}

// Random words of letters, marks, joiners and every directional formatting character, in all
// three directions: the letters' forms. (Their order is the conformance files' business:
// FriBidi 1.0 resolves a few of these tangles of unmatched embeddings and isolates around
// brackets otherwise than BidiCharacterTest expects.) ZWJ is left out: it is a boundary neutral with no level of its own, and
// FriBidi lets one joined to a letter join across a run boundary after it (an LRM between
// ZWJ and the next letter), which the rule here does not.
TEST(DirectionRuns, RandomWordsWithFormattingCharactersAgreeWithFriBidi) {
    const oracle::PresentationForms forms;
    const char32_t alphabet[] = {kBeh,   kAlef,  kLam,   kHeh,   0x062F, 0x0621, 0x0629, 0x0640, 0x064E,
                                 0x0670, 0x200C, 0x0020, U'a',   U'1',   0x06F1, U'(',   U')',   kLrm,
                                 kRlm,   0x061C, kLre,   kRle,   kLro,   kRlo,   kPdf,   kLri,   kRli,
                                 0x2068, kPdi};
    std::mt19937 random(25);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet / sizeof alphabet[0] - 1);
    std::uniform_int_distribution<int> length(2, 12);
    int words = 0, failures = 0;
    for (int n = 0; n < 20000; ++n) {
        std::u32string text;
        for (int k = length(random); k > 0; --k) text += alphabet[pick(random)];
        for (const DirectionPair& d : kDirections) {
            ++words;
            const std::string difference = compare(text, d, forms, Compared::letters);
            if (difference.empty()) continue;
            if (++failures <= 10) ADD_FAILURE() << difference;
        }
    }
    EXPECT_EQ(failures, 0) << "of " << words << " words";
}

// A Persian message that starts with a Latin placeholder: its first strong character is
// Latin, so only a forced direction makes it a right-to-left paragraph, with the placeholder
// at the right end of the line.
TEST(DirectionRuns, ForcedDirectionMakesAPersianMessageRightToLeft) {
    const oracle::PresentationForms forms;
    const std::string message = "%s عددی بدون علامت نیست";
    struct Case {
        DirectionPair direction;
        int paragraph_level;
        bool placeholder_at_right;
    };
    const Case cases[] = {{kDirections[0], 0, false}, {kDirections[1], 0, false}, {kDirections[2], 1, true}};
    for (const Case& c : cases) {
        struct Seen {
            int paragraph_level = -1;
            int rightmost = -1, rightmost_offset = -1;
        } seen;
        const unicode::TextBox wide{-4000, 0, 4300, 16};
        unicode::TextOptions options;
        options.box = &wide;
        options.direction = c.direction.ours;
        unicode::layout_utf8(
            message.data(), static_cast<int>(message.size()), options,
            [](const unicode::PlacedChar& placed, void* context) {
                auto& s = *static_cast<Seen*>(context);
                s.paragraph_level = placed.paragraph_level;
                if (placed.visual_index > s.rightmost) {
                    s.rightmost = placed.visual_index;
                    s.rightmost_offset = placed.offset;
                }
            },
            &seen);
        EXPECT_EQ(seen.paragraph_level, c.paragraph_level) << c.direction.name;
        // "%s" is the first two bytes: one of them stands at the right end of the line.
        EXPECT_EQ(seen.rightmost_offset == 0 || seen.rightmost_offset == 1, c.placeholder_at_right)
            << c.direction.name;
        std::vector<char32_t> points;
        const oracle::Result ours = oracle::our_layout(message, points, c.direction.ours);
        const oracle::Result theirs = oracle::fribidi_layout(points, forms, c.direction.theirs,
                                                             FRIBIDI_FLAGS_DEFAULT & ~FRIBIDI_FLAG_REORDER_NSM);
        EXPECT_TRUE(ours.shown == theirs.shown && ours.visual == theirs.visual) << c.direction.name;
    }
}

}  // namespace
