// Every word of the Persian dictionary (myspell-fa) through the Unicode text path's layout,
// against GNU FriBidi: the joining form of every letter (with the lam-alef ligatures and
// mirroring) and the visual order must agree for at least 99.9 % of the words. The
// differences that remain are printed by class.
#include <gtest/gtest.h>

#include <fribidi.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fribidi_reference.h"

namespace {

using oracle::PresentationForms;
using oracle::Result;
using oracle::form_name;

std::string hex(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// A short name for how two layouts of the same text differ.
std::string difference_class(const std::vector<char32_t>& text, const Result& ours, const Result& theirs) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ours.shown[i] == theirs.shown[i]) continue;
        return "shape of " + hex(text[i]) + ": ours " + hex(ours.shown[i].glyph) + " " + form_name(ours.shown[i].form) +
               ", FriBidi " + hex(theirs.shown[i].glyph) + " " + form_name(theirs.shown[i].form);
    }
    return "visual order";
}

TEST(PersianDictionary, FormsAndVisualOrderAgreeWithFriBidi) {
    const PresentationForms forms;
    ASSERT_FALSE(forms.empty()) << "no presentation forms read from " TFT32_UNICODE_DATA "/UnicodeData.txt";
    std::ifstream in(TFT32_PERSIAN_DICTIONARY);
    ASSERT_TRUE(in) << "cannot read " TFT32_PERSIAN_DICTIONARY " (Debian package myspell-fa)";
    std::string line;
    std::getline(in, line);  // the word count
    long words = 0, agree = 0;
    std::map<std::string, std::pair<long, std::string>> classes;  // class -> count, example
    std::vector<char32_t> text;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string word = line.substr(0, line.find('/'));
        if (word.empty()) continue;
        ++words;
        const Result ours = oracle::our_layout(word, text);
        const Result theirs = oracle::fribidi_layout(text, forms);
        if (ours.shown == theirs.shown && ours.visual == theirs.visual) {
            ++agree;
            continue;
        }
        auto& entry = classes[difference_class(text, ours, theirs)];
        if (entry.first++ == 0) entry.second = word;
    }
    ASSERT_GT(words, 300000) << "the dictionary seems truncated";
    const double share = 100.0 * static_cast<double>(agree) / static_cast<double>(words);
    std::printf("Persian dictionary: %ld of %ld words agree with FriBidi (%.3f %%)\n", agree, words, share);
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [name, entry] : classes) sorted.emplace_back(entry.first, name + "  (e.g. " + entry.second + ")");
    std::sort(sorted.rbegin(), sorted.rend());
    for (const auto& [count, name] : sorted) std::printf("  %6ld  %s\n", count, name.c_str());
    EXPECT_GE(share, 99.9);
}

}  // namespace
