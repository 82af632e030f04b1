// The Unicode text path and GNU FriBidi side by side, for the oracle tests: what each shows
// for every character of one line of text (glyph and joining form) and its visual order.
#pragma once

#include <gtest/gtest.h>

#include <fribidi.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "unicode/text.h"

namespace oracle {

using unicode::Form;
using unicode::GlyphKind;

// What a character shows: the code point of its glyph and the form, or nothing.
struct Shown {
    char32_t glyph = 0;  // 0: draws nothing
    Form form = Form::isolated;
    bool operator==(const Shown&) const = default;
};

inline const char* form_name(Form form) {
    switch (form) {
        case Form::isolated: return "isolated";
        case Form::final: return "final";
        case Form::initial: return "initial";
        case Form::medial: return "medial";
    }
    return "?";
}

// Presentation forms (Arabic Presentation Forms-A and -B) back to (character, form), from
// UnicodeData.txt's <isolated>/<final>/<initial>/<medial> decompositions. A lam-alef
// ligature maps to the code point of its isolated form, as the glyph map names it.
class PresentationForms {
public:
    PresentationForms() {
        std::ifstream in(std::string(TFT32_UNICODE_DATA) + "/UnicodeData.txt");
        std::string line;
        std::map<std::string, char32_t> isolated_of;  // decomposition -> isolated code point
        std::vector<std::tuple<char32_t, Form, std::string>> entries;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream ss(line);
            std::string field;
            while (std::getline(ss, field, ';')) f.push_back(field);
            if (f.size() < 6 || f[5].empty() || f[5][0] != '<') continue;
            const char32_t cp = static_cast<char32_t>(std::stoul(f[0], nullptr, 16));
            if (cp < 0xFB50 || cp > 0xFEFC) continue;
            const std::string tag = f[5].substr(0, f[5].find('>') + 1);
            const std::string chars = f[5].substr(f[5].find('>') + 2);
            Form form;
            if (tag == "<isolated>") form = Form::isolated;
            else if (tag == "<final>") form = Form::final;
            else if (tag == "<initial>") form = Form::initial;
            else if (tag == "<medial>") form = Form::medial;
            else continue;
            entries.emplace_back(cp, form, chars);
            if (form == Form::isolated) isolated_of[chars] = cp;
        }
        for (const auto& [cp, form, chars] : entries) {
            const bool single = chars.find(' ') == std::string::npos;
            const char32_t base = single ? static_cast<char32_t>(std::stoul(chars, nullptr, 16))
                                         : (isolated_of.count(chars) ? isolated_of[chars] : 0);
            if (base == 0) continue;
            table_[cp - kFirst] = {base, form};
            ++count_;
        }
    }
    bool empty() const { return count_ == 0; }
    const Shown* find(char32_t cp) const {
        if (cp < kFirst || cp > kLast || table_[cp - kFirst].glyph == 0) return nullptr;
        return &table_[cp - kFirst];
    }

private:
    static constexpr char32_t kFirst = 0xFB50, kLast = 0xFEFC;
    std::vector<Shown> table_ = std::vector<Shown>(kLast - kFirst + 1);
    int count_ = 0;
};

struct Result {
    std::vector<Shown> shown;  // by logical index
    std::vector<int> visual;   // logical indices from the left
};

// FriBidi's view of one line of text, its paragraph direction `direction` (FRIBIDI_PAR_ON:
// from the first strong character), reordered with `reorder_flags`.
inline Result fribidi_layout(const std::vector<char32_t>& text, const PresentationForms& forms,
                             FriBidiParType direction = FRIBIDI_PAR_ON,
                             FriBidiFlags reorder_flags = FRIBIDI_FLAGS_DEFAULT) {
    const auto n = static_cast<FriBidiStrIndex>(text.size());
    // Reused from word to word: allocations would cost more than the work.
    static std::vector<FriBidiChar> str, shaped;
    static std::vector<FriBidiCharType> types;
    static std::vector<FriBidiBracketType> brackets;
    static std::vector<FriBidiLevel> levels, line_levels;
    static std::vector<FriBidiJoiningType> joining;
    static std::vector<FriBidiArabicProp> props;
    static std::vector<FriBidiStrIndex> map;
    str.assign(text.begin(), text.end());
    types.resize(text.size());
    brackets.resize(text.size());
    levels.resize(text.size());
    joining.resize(text.size());
    props.resize(text.size());
    fribidi_get_bidi_types(str.data(), n, types.data());
    fribidi_get_bracket_types(str.data(), n, types.data(), brackets.data());
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
        ADD_FAILURE() << "FriBidi could not resolve the levels";
    fribidi_get_joining_types(str.data(), n, joining.data());
    std::copy(joining.begin(), joining.end(), props.begin());
    fribidi_join_arabic(types.data(), n, levels.data(), props.data());
    shaped = str;
    fribidi_shape(FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC, levels.data(), n, props.data(), shaped.data());

    Result result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        Shown s{static_cast<char32_t>(shaped[i]), Form::isolated};
        if (props[i] & FRIBIDI_MASK_LIGATURED) {
            s = {};  // the lam of a ligature
        } else if (const Shown* p = forms.find(s.glyph)) {
            s = *p;
        } else if (FRIBIDI_ARAB_SHAPES(props[i])) {
            // The form by the sides of the glyph that join, as drawn: final joins on its
            // right, initial on its left.
            const int shape = FRIBIDI_JOIN_SHAPE(props[i]);
            const bool right = shape & FRIBIDI_MASK_JOINS_RIGHT;
            const bool left = shape & FRIBIDI_MASK_JOINS_LEFT;
            s.form = right ? (left ? Form::medial : Form::final) : (left ? Form::initial : Form::isolated);
        }
        result.shown.push_back(s);
    }
    map.resize(text.size());
    for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<FriBidiStrIndex>(i);
    line_levels = levels;
    if (fribidi_reorder_line(reorder_flags, types.data(), n, 0, direction, line_levels.data(), nullptr,
                             map.data()) == 0)
        ADD_FAILURE() << "FriBidi could not reorder the line";
    result.visual.assign(map.begin(), map.end());
    return result;
}

struct Collected {
    std::vector<int> offsets;  // byte offset of each logical character
    Result result;
};

inline void collect(const unicode::PlacedChar& placed, void* context) {
    auto& c = *static_cast<Collected*>(context);
    const auto at = std::find(c.offsets.begin(), c.offsets.end(), placed.offset);
    const int index = static_cast<int>(at - c.offsets.begin());
    if (at == c.offsets.end()) return;
    Shown s;
    const GlyphKind kind = placed.shaped.kind();
    if (kind == GlyphKind::glyph || kind == GlyphKind::ligature) s = {placed.glyph, placed.shaped.form()};
    else if (kind == GlyphKind::mark) s = {placed.shaped.code_point(), Form::isolated};
    else if (placed.shaped.code_point() != unicode::kLam) s = {placed.shaped.code_point(), Form::isolated};
    c.result.shown[static_cast<std::size_t>(index)] = s;
    if (placed.visual_index >= 0) {
        if (c.result.visual.size() <= static_cast<std::size_t>(placed.visual_index))
            c.result.visual.resize(static_cast<std::size_t>(placed.visual_index) + 1, -1);
        c.result.visual[static_cast<std::size_t>(placed.visual_index)] = index;
    }
}

// The path's view: one line, wide enough for any word, in the paragraph direction `direction`.
inline Result our_layout(const std::string& word, std::vector<char32_t>& text,
                         unicode::Direction direction = unicode::Direction::automatic) {
    Collected c;
    text.clear();
    for (int at = 0; at < static_cast<int>(word.size());) {
        const unicode::Decoded d = unicode::decode_utf8(word.data() + at, static_cast<int>(word.size()) - at);
        c.offsets.push_back(at);
        text.push_back(d.code_point);
        at += d.length;
    }
    c.result.shown.resize(text.size());
    const unicode::TextBox wide{-4000, 0, 4300, 16};
    unicode::TextOptions options;
    options.box = &wide;
    options.direction = direction;
    unicode::layout_utf8(word.data(), static_cast<int>(word.size()), options, &collect, &c);
    return c.result;
}

}  // namespace oracle
