/// @file
/// The Unicode bidirectional algorithm (UAX #9, Unicode 15.0) on fixed buffers: the character
/// properties it uses, the embedding levels of a paragraph and the visual order of a line.
///
/// The work buffers are static storage (no heap, little stack), so the functions are not
/// reentrant: one call at a time (not from an interrupt that may preempt another call).
#pragma once

#include <stdint.h>

namespace unicode {

/// Bidi_Class, in the order of UAX #9's table of bidirectional character types.
enum class BidiClass : uint8_t { L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON,
                                 LRE, LRO, RLE, RLO, PDF, LRI, RLI, FSI, PDI };

/// The Bidi_Class of `cp` (DerivedBidiClass.txt, the defaults of unassigned code points
/// included); code points above U+10FFFF are L.
BidiClass bidi_class(char32_t cp);

/// The Bidi_Mirroring_Glyph of `cp` (BidiMirroring.txt); `cp` itself when it has none.
char32_t bidi_mirror(char32_t cp);

/// BidiBrackets.txt: the type of `cp` as a paired bracket and the bracket it pairs with
/// ({none, cp} for any other character).
enum class BracketType : uint8_t { none, open, close };
/// A character's paired-bracket properties.
struct Bracket {
    BracketType type;  ///< open, close, or none
    char32_t pair;     ///< the bracket it pairs with (the character itself for none)
};
/// The paired-bracket properties of `cp`.
Bracket bidi_bracket(char32_t cp);

/// True for the classes rule X9 removes (embeddings, overrides, PDF and BN): their levels are
/// placeholders and their place in the visual order carries no meaning, so callers skip them.
constexpr bool bidi_removed_by_x9(BidiClass c) {
    return c == BidiClass::BN || c == BidiClass::LRE || c == BidiClass::LRO || c == BidiClass::RLE ||
           c == BidiClass::RLO || c == BidiClass::PDF;
}

/// The longest text resolved as one paragraph, in code points: room for the longest line of
/// the Unicode conformance files (130) with a margin, while the work buffers of this and the
/// text path stay within 4 KB of static RAM.
inline constexpr int kMaxParagraph = 144;
/// A paragraph's direction as a caller gives it: automatic (from its first strong character),
/// or forced left to right or right to left.
enum class Direction : uint8_t { automatic, left_to_right, right_to_left };

/// Resolves the embedding levels of one paragraph (rules P2-P3, X1-X10, W1-W7, N0-N2, I1-I2)
/// into `levels` (`count` entries) and returns the paragraph embedding level (0 or 1).
/// Characters removed by X9 get the level of the preceding character (the paragraph level at
/// the start). Without a caller's direction, the level comes from the first strong character
/// of the text up to its first paragraph separator, isolates skipped (P2-P3).
///
/// Limits, all defined:
/// - `count` > kMaxParagraph: the paragraph level is found over the whole text as above, then
///   the text is resolved in consecutive pieces of kMaxParagraph code points, each piece as a
///   paragraph of its own at that level. Embeddings, overrides, isolates and bracket pairs
///   therefore end at a piece boundary; text without them resolves exactly as one paragraph
///   would, except that a run of weak or neutral characters cut by a boundary is resolved
///   from the context on its own side of the boundary.
/// - A paragraph separator (class B) inside the text ends the piece after it in the same
///   way, so callers should split paragraphs (rule P1) themselves.
/// - `text` or `levels` null or `count` <= 0: nothing is written; the result is 1 for
///   Direction::right_to_left, else 0.
int bidi_resolve(const char32_t* text, int count, Direction direction, uint8_t* levels);

/// The levels of the line [start, end) of a resolved paragraph after rule L1 (segment and
/// paragraph separators, and the whitespace and isolate formatting characters before them or
/// at the end of the line, return to the paragraph level; characters removed by X9 count as
/// whitespace there). Writes `end - start` entries into `line_levels`. Mirroring (L4) applies
/// to the characters whose line level is odd. Invalid arguments (null pointers, start < 0,
/// end <= start) write nothing.
void bidi_line_levels(const char32_t* text, const uint8_t* levels, int paragraph_level, int start, int end,
                      uint8_t* line_levels);

/// One line [start, end) of a resolved paragraph: rule L1 on the line, then L2. Writes the
/// logical indices (relative to `text`) of the line's characters in visual order, left to
/// right, into `visual` (end - start entries). Mirroring (L4) is the caller's job (bidi_mirror
/// of a character whose resolved level is odd).
/// Limits: indices must fit uint16_t, so `end` <= 65536; a line longer than kMaxParagraph is
/// ordered in consecutive pieces of kMaxParagraph code points, each piece reordered on its
/// own (L1 still sees the whole line), the pieces placed left to right for an even
/// paragraph level and right to left for an odd one. Invalid arguments (null pointers,
/// start < 0, end <= start, end > 65536) write nothing.
void bidi_reorder_line(const char32_t* text, const uint8_t* levels, int paragraph_level, int start, int end,
                       uint16_t* visual);

}  // namespace unicode
