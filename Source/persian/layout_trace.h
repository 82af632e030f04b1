/// @file
/// What the line layout drew, glyph by glyph: in host builds an observer can be installed for
/// tools that explain a layout. The chip images have no hook; the layout works the same.
#pragma once

#include "types.h"

namespace persian {

/// How the layout drew a byte: a Persian letter's joining form, or a Latin letter, space or digit.
enum class GlyphForm : u8 { isolated, initial, final, medial, latin, space, digit };

/// One glyph the line layout drew.
struct GlyphTrace {
    u8 glyph;        ///< index handed to tftlcd_put_bold_char
    u8 source_byte;  ///< the single-byte text's byte it stands for
    GlyphForm form;  ///< the form the layout chose for it
    /// @{
    /// The pen just before the glyph is drawn.
    int x_font, y_font;
    /// @}
};

#if defined(TFT32_HOST)
using GlyphTraceHook = void (*)(const GlyphTrace& trace, void* context);

/// Installs `hook` (nullptr removes it); called once per glyph, before it is drawn.
void set_glyph_trace(GlyphTraceHook hook, void* context);
#endif

}  // namespace persian
