/// @file
/// The orientation of the logical screen: which way up the picture stands on the glass, and
/// the logical screen's width and height.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Turns the logical screen by `quarter_turns` quarter turns clockwise on the glass (0-3:
/// 0, 90, 180 or 270 degrees). 0, the start-up orientation, is the landscape screen 320
/// wide and 240 high; 1 stands the logical top along the glass's right edge (portrait, 240
/// wide and 320 high, read with the panel turned a quarter turn anticlockwise); 2 turns the
/// landscape screen upside down; 3 stands the logical top along the glass's left edge.
/// Any other value changes nothing.
///
/// From then on every drawing operation (pixels, fills, lines, shapes, bitmaps, pictures,
/// the RGB565 image call, the Latin text, both Persian text paths) takes its coordinates
/// in the new orientation; the `LCD_` calls that take controller coordinates take them in
/// the frame of the new logical screen (line X = height - 1 - y, address Y = x), their
/// 8-bit parameters reaching lines 0-255 of a portrait screen only. What the GRAM holds
/// stays as it is (the picture on the glass does not move).
///
/// On a change the clip rectangle becomes the whole new logical screen and the GRAM window
/// the whole GRAM. The console cursor (x_text, y_text) and the Persian pen (x_font, y_font,
/// x_base) keep their values: set them again (tftlcd_gotoxy, tftlcd_goto_xy) for the new
/// screen; the console's grid is the logical screen's (40 x 15 cells in landscape, 30 x 20
/// in portrait), and the pen counts leftwards from column width - 3 (317 in landscape, 237
/// in portrait). The controller's address order is sent at once (its entry mode, or the
/// memory access control of a command-set controller); a controller the driver did not
/// program is sent nothing. Setting the orientation in effect sends nothing either.
/// LCD_Init returns to 0, as its sequences program the controller.
void tftlcd_set_rotation(int quarter_turns);

/// The orientation in effect: 0-3 quarter turns, as tftlcd_set_rotation took it.
int tftlcd_rotation(void);

/// The logical screen's width in pixels: 320 at 0 and 2 quarter turns, 240 at 1 and 3.
int tftlcd_width(void);

/// The logical screen's height in pixels: 240 at 0 and 2 quarter turns, 320 at 1 and 3.
int tftlcd_height(void);

#ifdef __cplusplus
}

/// The logical screen as the drawing code reads it, and the one mapping from its frame to
/// the controller's GRAM.
namespace orientation {

/// @{
/// The GRAM's size in its own addresses: horizontal X 0-239, vertical Y 0-319.
inline constexpr unsigned int kGramColumns = 240, kGramLines = 320;
/// @}

/// The orientation in effect and the logical screen's size.
struct State {
    uint8_t quarter_turns;  ///< 0-3, clockwise on the glass
    /// @{
    /// The logical screen's size in pixels.
    uint16_t width, height;
    /// @}
};
/// Set by tftlcd_set_rotation; {0, 320, 240} at start-up.
extern State state;

/// Back to 0 quarter turns without a word on the bus, the clip rectangle the whole screen
/// if the orientation was another: what LCD_Init does before it programs the controller.
void return_upright();

/// Whether the logical screen is the GRAM's own frame (0 quarter turns): then every
/// logical address is the GRAM address itself, and the pixel loops may keep the GRAM
/// address registers as they are.
[[gnu::always_inline]] inline bool upright() { return state.quarter_turns == 0; }

/// A GRAM address: X horizontal (0-239), Y vertical (0-319).
struct GramPoint {
    /// @{
    /// The horizontal and the vertical GRAM address.
    unsigned int x, y;
    /// @}
};

/// The GRAM address of the logical frame's address (x, y), where logical x is the logical
/// screen's line (height - 1 - row) and y its column: the same mapping as the screen's
/// points, written in controller terms. Out-of-range addresses map modulo 2^32 as the
/// arithmetic falls.
constexpr GramPoint to_gram(unsigned int quarter_turns, unsigned int x, unsigned int y) {
    switch (quarter_turns) {
        case 1: return {kGramColumns - 1 - y, x};
        case 2: return {kGramColumns - 1 - x, kGramLines - 1 - y};
        case 3: return {y, kGramLines - 1 - x};
        default: return {x, y};
    }
}

/// How the GRAM address moves when the logical address advances along its x (`vertical`
/// false) or its y (`vertical` true) first: the register-indexed entry mode's I/D0 (the
/// GRAM's X increments), I/D1 (Y increments) and AM (Y first).
struct Traversal {
    /// @{
    /// I/D0, I/D1 and AM.
    bool x_increments, y_increments, y_first;
    /// @}
};
/// The traversal of the logical frame at `quarter_turns`, along its x or (`vertical`) its y.
constexpr Traversal traversal(unsigned int quarter_turns, bool vertical) {
    const bool swapped = (quarter_turns & 1u) != 0;
    return {quarter_turns == 0 || quarter_turns == 3, quarter_turns == 0 || quarter_turns == 1, vertical != swapped};
}

/// The memory access control bits (MY 80h, MX 40h, MV 20h) to flip in a command-set
/// controller's own setting so that its host addresses (column, page, column first) are
/// the logical frame's (x, y), or with `vertical` (y, x).
constexpr uint8_t access_control_flips(unsigned int quarter_turns, bool vertical) {
    constexpr uint8_t MY = 0x80, MX = 0x40, MV = 0x20;
    constexpr uint8_t kAlongX[4] = {0, MV | MX, MX | MY, MV | MY};
    constexpr uint8_t kAlongY[4] = {MV, MX, MV | MX | MY, MY};
    return (vertical ? kAlongY : kAlongX)[quarter_turns & 3u];
}

/// The mappings agree with each other: a step of the traversal from a logical address lands
/// on the GRAM address of the logical address one step on.
constexpr bool traversals_follow_the_mapping() {
    for (unsigned int turns = 0; turns < 4; ++turns) {
        for (int vertical = 0; vertical < 2; ++vertical) {
            const Traversal t = traversal(turns, vertical != 0);
            const GramPoint from = to_gram(turns, 10, 20);
            const GramPoint to = vertical ? to_gram(turns, 10, 21) : to_gram(turns, 11, 20);
            const bool moves_y = from.x == to.x;
            if (moves_y != t.y_first) return false;
            if (moves_y && (to.y == from.y + 1) != t.y_increments) return false;
            if (!moves_y && (to.x == from.x + 1) != t.x_increments) return false;
            // The second axis: one step along the other logical axis.
            const GramPoint next = vertical ? to_gram(turns, 11, 20) : to_gram(turns, 10, 21);
            if (moves_y && (next.x == from.x + 1) != t.x_increments) return false;
            if (!moves_y && (next.y == from.y + 1) != t.y_increments) return false;
        }
    }
    return true;
}
static_assert(traversals_follow_the_mapping(), "entry modes follow the address mapping");

/// The flips agree with the mapping, by the memory access control's rule (MV exchanges the
/// host's column and page, then MX mirrors the column, MY the row): host address (c, p)
/// lands on the GRAM address of logical (c, p), or of (p, c) with `vertical`.
constexpr bool access_control_follows_the_mapping() {
    for (unsigned int turns = 0; turns < 4; ++turns) {
        for (int vertical = 0; vertical < 2; ++vertical) {
            const uint8_t flips = access_control_flips(turns, vertical != 0);
            const bool exchange = (flips & 0x20) != 0;
            const unsigned int c = 7, p = 200;  // inside every frame
            const unsigned int column = exchange ? p : c, row = exchange ? c : p;
            const GramPoint gram{(flips & 0x40) ? kGramColumns - 1 - column : column,
                                 (flips & 0x80) ? kGramLines - 1 - row : row};
            const GramPoint expected = vertical ? to_gram(turns, p, c) : to_gram(turns, c, p);
            if (gram.x != expected.x || gram.y != expected.y) return false;
        }
    }
    return true;
}
static_assert(access_control_follows_the_mapping(), "memory access control follows the address mapping");
static_assert(to_gram(1, 319, 239).x == 0 && to_gram(1, 319, 239).y == 319 && to_gram(3, 319, 239).y == 0,
              "a portrait logical frame covers the GRAM");

}  // namespace orientation

/// The logical screen's extent, for the drawing code.
namespace screen {
/// The logical screen's width in pixels (tftlcd_width).
[[gnu::always_inline]] inline int width() { return orientation::state.width; }
/// The logical screen's height in pixels (tftlcd_height).
[[gnu::always_inline]] inline int height() { return orientation::state.height; }
/// The last column.
[[gnu::always_inline]] inline int last_column() { return orientation::state.width - 1; }
/// The last row: the logical frame's line of row 0.
[[gnu::always_inline]] inline int last_row() { return orientation::state.height - 1; }
/// The column the Persian pen counts leftwards from (317 in landscape).
[[gnu::always_inline]] inline int pen_column() { return orientation::state.width - 3; }
}  // namespace screen
#endif
