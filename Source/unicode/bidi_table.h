/// @file
/// The layout of the generated bidi property tables (bidi_table.cpp, written by
/// `ucdgen bidi`) and the invariants their static_asserts check.
#pragma once

#include <stdint.h>

#include "unicode/bidi.h"

namespace unicode::tables {

/// One range of equal Bidi_Class: from `first` up to the next entry's `first`. The entries
/// start at U+0000, rise strictly and cover every code point up to U+10FFFF.
struct BidiClassRange {
    uint32_t packed;  ///< first code point << 5 | BidiClass
    /// The range's first code point.
    constexpr char32_t first() const { return packed >> 5; }
    /// The range's class.
    constexpr BidiClass bidi_class() const { return static_cast<BidiClass>(packed & 0x1F); }
};
/// The range entry of class `c` from code point `first`.
constexpr BidiClassRange bidi_range(uint32_t first, BidiClass c) {
    return BidiClassRange{first << 5 | static_cast<uint32_t>(c)};
}

/// A character and its mirror glyph; every mirrored character lies in the BMP.
struct MirrorPair {
    uint16_t cp;      ///< the character
    uint16_t mirror;  ///< its Bidi_Mirroring_Glyph
};

/// A paired bracket, its pair and whether it opens or closes.
struct BracketEntry {
    uint16_t cp;       ///< the bracket
    uint16_t pair;     ///< the bracket it pairs with
    BracketType type;  ///< open or close
};

/// @{
/// The generated tables (bidi_table.cpp) and their entries' counts: Bidi_Class ranges,
/// mirroring pairs and paired brackets, each ascending by code point.
extern const BidiClassRange kBidiClassRanges[];
extern const int kBidiClassRangeCount;
extern const MirrorPair kMirrorPairs[];
extern const int kMirrorPairCount;
extern const BracketEntry kBrackets[];
extern const int kBracketCount;
/// @}

/// Invariants of the tables, for the generated file's static_asserts.
template <int N>
constexpr bool covers_all_code_points(const BidiClassRange (&ranges)[N]) {
    if (ranges[0].first() != 0) return false;
    for (int i = 1; i < N; ++i) {
        if (ranges[i].first() <= ranges[i - 1].first() || ranges[i].first() > 0x10FFFF) return false;
        // Merged: two neighbours never hold the same class.
        if (ranges[i].bidi_class() == ranges[i - 1].bidi_class()) return false;
    }
    for (int i = 0; i < N; ++i)
        if (static_cast<int>(ranges[i].bidi_class()) > static_cast<int>(BidiClass::PDI)) return false;
    return true;
}

/// Whether the entries' code points rise strictly.
template <typename Entry, int N>
constexpr bool strictly_rising(const Entry (&entries)[N]) {
    for (int i = 1; i < N; ++i)
        if (entries[i].cp <= entries[i - 1].cp) return false;
    return true;
}

/// Mirroring pairs characters up: each mirror differs from its character and mirrors back.
template <int N>
constexpr bool mirrors_pair_up(const MirrorPair (&pairs)[N]) {
    for (int i = 0; i < N; ++i) {
        if (pairs[i].cp == pairs[i].mirror) return false;
        bool back = false;
        for (int j = 0; j < N; ++j)
            if (pairs[j].cp == pairs[i].mirror) back = pairs[j].mirror == pairs[i].cp;
        if (!back) return false;
    }
    return true;
}

/// Each bracket's pair is listed too, with the opposite type and pairing back.
template <int N>
constexpr bool brackets_pair_up(const BracketEntry (&brackets)[N]) {
    for (int i = 0; i < N; ++i) {
        if (brackets[i].type == BracketType::none) return false;
        bool found = false;
        for (int j = 0; j < N; ++j)
            if (brackets[j].cp == brackets[i].pair)
                found = brackets[j].pair == brackets[i].cp && brackets[j].type != brackets[i].type;
        if (!found) return false;
    }
    return true;
}

}  // namespace unicode::tables
