// The two text paths as `tft32 text` uses them: drawing and explaining through the Unicode
// text path, and the warnings of what the single-byte path draws differently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "unicode/bidi.h"

namespace tft32::text {

// Draws UTF-8 `text` (valid: checked before) through the Unicode path at `size` from the pen
// (the pen's line to the left edge, lines stacked down), each paragraph in `direction`
// (automatic: from its first strong character); with `explain`, prints every character's
// joining form, bidirectional level, line and place in the visual order, then each line's
// visual order.
void draw_unicode(const std::string& text, std::size_t text_number, int size, bool explain,
                  unicode::Direction direction = unicode::Direction::automatic);

// Warns on stderr, per character of `points` (text number `text_number`), what the
// single-byte path (unicode2ascii + tftlcd_putsf_mix) draws differently from what a reader
// expects. Returns the number of warnings.
int warn_single_byte_differences(const std::vector<std::uint32_t>& points, std::size_t text_number);

}  // namespace tft32::text
