// The three simple calls of the Unicode text path, on unicode/text.h's layout and drawing.
#include "unicode/simple_text.h"

#include "persian/attributes.h"
#include "unicode/font.h"
#include "persian/glyphs.h"
#include "driver/orientation.h"
#include "types.h"

namespace {

constexpr int kUnbounded = 4096;  // the layout's box limit: wider than any line it draws

// The widest line and the number of lines of a layout, from the characters placed on lines.
struct Extent {
    int widest;
    int line_width;
    int line;
    int lines;
};

// What the calls hand the layout. Static like the layout's own work area (the path is not
// reentrant): on the stack they would lie under every glyph drawn, and an application's
// main stack may be 512 bytes.
struct Request {
    unicode::TextBox box;
    unicode::TextOptions options;
    Extent extent;
};
constinit Request request{};  // constinit: zero-filled at load, no constructor runs

int length_of(const char* utf8) {
    int length = 0;
    while (utf8[length] != 0) ++length;
    return length;
}

void add_placed(const unicode::PlacedChar& placed, void*) {
    Extent& extent = request.extent;
    if (placed.line != extent.line) {
        extent.line = placed.line;
        extent.line_width = 0;
        extent.lines = placed.line + 1;
    }
    if (placed.visual_index < 0) return;
    extent.line_width += placed.advance;
    if (extent.line_width > extent.widest) extent.widest = extent.line_width;
}

// Measures utf8[0, length) into request.extent.
void measure(const char* utf8, int length, int size, int wrap_width) {
    request.extent = {0, 0, -1, 0};
    request.box = {0, 0, wrap_width > 0 ? wrap_width : kUnbounded, kUnbounded};
    request.options = {};
    request.options.size = size;
    request.options.box = &request.box;
    unicode::layout_utf8(utf8, length, request.options, add_placed, nullptr);
}

// Draws utf8[0, length) in request.box.
int draw(const char* utf8, int length, int size, int color, unicode::Align align) {
    const int kept_color = font_color;
    font_color = color;
    request.options = {};
    request.options.size = size;
    request.options.box = &request.box;
    request.options.align = align;
    const int drawn = unicode::draw_utf8(utf8, length, request.options);
    font_color = kept_color;
    return drawn;
}

}  // namespace

int tft32_text(int x, int y, const char* utf8, int size, int color) {
    if (utf8 == nullptr || x >= screen::width()) return 0;
    const int length = length_of(utf8);
    measure(utf8, length, size, screen::width() - x);
    if (request.extent.lines == 0) return 0;
    // The widest line fills the box exactly: every line breaks where it did when measured.
    request.box = {x, y, request.extent.widest, screen::height() - y};
    return draw(utf8, length, size, color, unicode::Align::natural);
}

int tft32_text_box(int x, int y, int width, int height, const char* utf8, int size, int color,
                   unicode::Align align) {
    if (utf8 == nullptr) return 0;
    request.box = {x, y, width, height};
    return draw(utf8, length_of(utf8), size, color, align);
}

Tft32TextSize tft32_text_size(const char* utf8, int size, int wrap_width) {
    if (utf8 == nullptr) return {0, 0};
    measure(utf8, length_of(utf8), size, wrap_width);
    return {request.extent.widest, request.extent.lines * unicode::selected_text_font().line_height() * size};
}
