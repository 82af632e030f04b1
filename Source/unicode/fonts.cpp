// The fonts that come with the Unicode text path, and the selected one.
#include "fonts/noto_sans_16.h"
#include "fonts/noto_sans_16_aa.h"
#include "fonts/noto_sans_24.h"
#include "fonts/noto_sans_24_aa.h"
#include "persian/attributes.h"
#include "persian/glyphs.h"
#include "persian/rasteriser.h"
#include "unicode/font.h"

namespace unicode {
namespace {

// The 12x16 tables through the Persian rasteriser, as the path drew before it had fonts.
const uint32_t* rows_or_box(char32_t cp, Form form) {
    const uint32_t* rows = glyph_rows_for(cp, form);
    return rows != nullptr ? rows : persian::kMissingGlyph;
}

int tables_advance(const TextFont&, char32_t cp, Form form, bool& missing) {
    const uint32_t* rows = glyph_rows_for(cp, form);
    missing = rows == nullptr;
    return persian::advance_width(rows != nullptr ? rows : persian::kMissingGlyph);
}

// The rasteriser takes its colours from the attributes, which hold the paint: the text path
// paints from them, and draw_font_text sets them for its call.
void tables_draw(const TextFont&, const GlyphAt& at) {
    const uint32_t* rows = rows_or_box(at.cp, at.form);
    persian::draw_glyph_rows_at(rows, persian::advance_width(rows), at.size, at.pen_x, at.y, true);
}

void tables_draw_marks(const TextFont&, const GlyphAt& base, const GlyphChar* marks, int count) {
    const uint32_t* rows = rows_or_box(base.cp, base.form);
    for (int k = 0; k < count; ++k) {
        const uint32_t* mark = glyph_rows_for(marks[k].code_point(), marks[k].form());
        if (mark == nullptr) continue;
        persian::draw_glyph_rows_at(mark, persian::measuring_width(mark), base.size,
                                    base.pen_x + base.size * mark_column_offset(rows, mark), base.y, false);
    }
}

constexpr FontOps kTablesOps = {tables_advance, tables_draw, tables_draw_marks, nullptr};

constinit const TextFont* selected = nullptr;

}  // namespace

constinit const TextFont kNotoSans16 = text_font(fonts::noto_sans_16);
constinit const TextFont kNotoSans16Smooth = text_font(fonts::noto_sans_16_aa);
constinit const TextFont kNotoSans24 = text_font(fonts::noto_sans_24);
constinit const TextFont kNotoSans24Smooth = text_font(fonts::noto_sans_24_aa);
constinit const TextFont kTables12x16 = {&kTablesOps, nullptr, static_cast<uint8_t>(persian::kGlyphRows)};

void set_text_font(const TextFont* font) { selected = font; }

const TextFont& selected_text_font() { return selected != nullptr ? *selected : default_text_font(); }

}  // namespace unicode
