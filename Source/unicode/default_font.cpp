// The default font of the Unicode text path, on its own and weak, so that an image that
// defines default_text_font() itself links neither this function nor its table.
#include "unicode/font.h"

namespace unicode {

[[gnu::weak]] const TextFont& default_text_font() { return kNotoSans16; }

}  // namespace unicode
