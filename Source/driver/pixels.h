/// @file
/// Pixel access and area fills, in screen coordinates (tftlcd_) and controller
/// coordinates (LCD_).
#pragma once

#include "driver/controller.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Pen colour of the LCD_ point operations and small fonts; black at start-up.
extern u16 POINT_COLOR;
/// Background colour of opaque small-font characters; white at start-up.
extern u16 BACK_COLOR;

/// Writes one pixel at screen (x, y) in `color` (its low 16 bits, RGB565). A point outside
/// the clip rectangle is not drawn; a negative coordinate, taken as unsigned, is far outside.
void tftlcd_write_pixel(unsigned int x, unsigned int y, int color);
/// Reads the RGB565 colour of screen pixel (x, y) back from the GRAM. A coordinate outside
/// the screen is moved to its nearest edge (x below 0 reads column 0, x past 319 column 319).
/// With no panel fitted nothing drives the data lines and the result is 0xFFFF.
int tftlcd_read_pixel(int x, int y);
/// Fills the clip rectangle (the whole screen unless narrowed) with white.
void tftlcd_clear(void);
/// Fills the clip rectangle (the whole screen unless narrowed) with `color` (its low 16 bits).
void tftlcd_fill(int color);
/// Writes one pixel in POINT_COLOR at controller (GRAM) point (x, y), which is screen
/// (y, 239 - x): x 0-239, y 0-319. A point outside the clip rectangle, or past the GRAM, is not
/// drawn.
void LCD_DrawPoint(u16 x, u16 y);
/// LCD_DrawPoint in `color` instead of POINT_COLOR.
void LCD_DrawPoint1(u16 x, u16 y, u16 color);
/// Fills the controller (GRAM) rectangle xsta-xend, ysta-yend (inclusive; X 0-239, Y 0-319)
/// in `color`, cut to the clip rectangle. Nothing is drawn where xsta > xend or ysta > yend. The
/// X arguments are `u8`: 256 or more is cut to its low 8 bits when passed.
void LCD_Fill(u8 xsta, u16 ysta, u8 xend, u16 yend, u16 color);

/// Sets the clip rectangle.
///
/// The clip rectangle: every drawing operation (pixels, fills, lines, shapes, blocks, pictures
/// and both text paths) writes only the screen points inside it, and nothing it leaves out
/// lands anywhere else. It is the whole screen at start-up. tftlcd_clear and tftlcd_fill fill
/// it; LCD_Clear, the controller's own whole-GRAM clear, is not cut.
/// tftlcd_set_clip: the screen points x0-x1, y0-y1 (inclusive, ends in either order) that
/// lie on the screen; a rectangle wholly off the screen lets nothing be drawn.
void tftlcd_set_clip(int x0, int y0, int x1, int y1);
/// Back to the whole screen.
void tftlcd_reset_clip(void);

#ifdef __cplusplus
}

#include <stdint.h>

#include "driver/controller_table.h"
#include "driver/orientation.h"
#include "driver/registers.h"

namespace clip {

/// The clip rectangle as its first column and row and how many of each it holds (0: nothing
/// is drawn). Kept inside the screen by tftlcd_set_clip.
struct Area {
    /// @{
    /// The first screen column and row inside the rectangle.
    int left, top;
    /// @}
    /// @{
    /// How many columns and rows it holds.
    unsigned int columns, rows;
    /// @}
};
/// The clip rectangle every drawing operation reads (tftlcd_set_clip sets it).
extern Area area;

/// Whether screen point (x, y) may be drawn. Unsigned: a negative int coordinate, taken as
/// unsigned, lies far beyond every clip rectangle.
[[gnu::always_inline]] inline bool contains(unsigned int x, unsigned int y) {
    const Area a = area;
    return x - static_cast<unsigned int>(a.left) < a.columns && y - static_cast<unsigned int>(a.top) < a.rows;
}
/// The last screen column inside the clip rectangle.
inline int right() { return area.left + static_cast<int>(area.columns) - 1; }
/// The last screen row inside the clip rectangle.
inline int bottom() { return area.top + static_cast<int>(area.rows) - 1; }
/// Whether the clip rectangle lets nothing be drawn.
inline bool is_empty() { return area.columns == 0 || area.rows == 0; }
/// Whether the clip rectangle is the whole screen.
inline bool is_whole_screen() {
    return area.left == 0 && area.top == 0 && area.columns == static_cast<unsigned int>(screen::width()) &&
           area.rows == static_cast<unsigned int>(screen::height());
}

/// [first, last] cut to [low, high]; false when nothing of it is left.
template <typename Coord>
inline bool cut(Coord& first, Coord& last, int low, int high) {
    if (first < low) first = low;
    if (last > high) last = high;
    return first <= last;
}

}  // namespace clip

namespace pixels {

/// Screen (x, y) is GRAM X = 239 - y, Y = x, cut to 8 and 16 bits, no clipping: upright,
/// for the loops below.
constexpr unsigned int gram_x(unsigned int y) { return (239u - y) & 0xFFu; }

/// Whether the loops that keep the GRAM address registers (write_pixel_in_loop,
/// open_run_in_loop) may run: on a register-indexed controller with the logical screen
/// upright. Elsewhere a pixel goes through tftlcd_write_pixel, which maps it.
[[gnu::always_inline]] inline bool loop_writes() { return orientation::upright() && !window::addressed_by_commands(); }

/// What tftlcd_write_pixel does on a register-indexed controller, inline. `cursor` is a pair
/// window::cached_cursor_registers() found (never the command-set controllers' none).
[[gnu::always_inline]] inline void write_pixel(window::CursorRegisters cursor, unsigned int x, unsigned int y,
                                               int color) {
    bus::write_point({cursor.x, cursor.y, reg::GRAM_DATA}, gram_x(y), x, static_cast<unsigned int>(color));
}

/// The same write for the loops that write many single pixels (glyph stamps), on a
/// register-indexed controller (window::addressed_by_commands() false), given the GRAM
/// X (gram_x(y)) a row of them shares: `cursor` looked up once, the constants of the bus kept
/// in registers from pixel to pixel.
[[gnu::always_inline]] inline void write_pixel_in_loop(window::CursorRegisters cursor, unsigned int x,
                                                       unsigned int gram_x_of_row, int color) {
    bus::write_point_in_loop({cursor.x, cursor.y, reg::GRAM_DATA}, gram_x_of_row, x,
                             static_cast<unsigned int>(color));
}

/// What RowRuns::begin(x, y) does for a row whose GRAM X (gram_x(y)) is given, inline, for
/// the loops that write many short runs (glyph rows): the address set and the GRAM index in
/// the pin steps of a point's write, `cursor` looked up once, the bus constants kept in
/// registers. The caller sends the run's words with bus::write_data_in_run(run, word), ends
/// the run (bus::close_run) and closes it with close_run_in_loop. The entry mode must have been switched (RowRuns::prepare)
/// and (x, y) lie inside the clip rectangle.
[[gnu::always_inline]] inline port::SendRun open_run_in_loop(window::CursorRegisters cursor, unsigned int x,
                                                            unsigned int gram_x_of_row) {
    LCD_CS(0);
    LCD_RS(0);
    LCD_RD(1);
    const port::SendRun run = port::send_opening_run(cursor.x);
    port::write_strobe();
    LCD_RS(1);
    LCD_RD(1);
    bus::write_data_in_run(run, static_cast<unsigned short>(gram_x_of_row));
    LCD_CS(1);
    bus::write_register_in_run(run, cursor.y, x);
    LCD_CS(0);
    LCD_RS(0);
    LCD_RD(1);
    bus::write_data_in_run(run, reg::GRAM_DATA);
    LCD_RS(1);
    LCD_RD(1);
    return run;
}
/// Closes a run opened with open_run_in_loop: CS high.
[[gnu::always_inline]] inline void close_run_in_loop() { LCD_CS(1); }

/// For the loops that write several short runs on one screen row (glyph rows): after a run
/// of the row opened with open_run_in_loop, open_run_on_row_in_loop(cursor, x) addresses
/// point x of the same row and opens a run in the same way. The runs advance along the row and
/// leave its part of the address as it was, so a further run costs its column's register
/// write, the GRAM index and its words. (x, y) inside the clip rectangle.
[[gnu::always_inline]] inline port::SendRun open_run_on_row_in_loop(window::CursorRegisters cursor, unsigned int x) {
    LCD_CS(0);
    LCD_RS(0);
    LCD_RD(1);
    const port::SendRun run = port::send_opening_run(cursor.y);
    port::write_strobe();
    LCD_RS(1);
    bus::write_data_in_run(run, x);
    LCD_CS(1);
    LCD_CS(0);
    LCD_RS(0);
    bus::write_data_in_run(run, reg::GRAM_DATA);
    LCD_RS(1);
    return run;
}

/// Whether the GRAM window may be other than the whole GRAM: the window blocks (grid text,
/// bar graph, bitmaps) leave it on their block, as callers know them to. The runs below need
/// the whole window and put it back first when it may not be.
extern bool window_narrowed;
/// Puts the whole GRAM window back if window_narrowed says it may not be.
void ensure_whole_window();

/// Screen rows written as runs: each row one GRAM address set and one burst along the logical
/// frame's y (the screen's x), the entry mode switched to advance that way from the
/// first run on for as long as the object lives. Everything is cut to the clip rectangle; an
/// object that writes no run sends nothing.
class RowRuns {
public:
    RowRuns() = default;
    ~RowRuns();
    RowRuns(const RowRuns&) = delete;
    RowRuns& operator=(const RowRuns&) = delete;

    /// Columns first-last (either order) of row y in `color`.
    void fill_between(int x0, int x1, int y, unsigned short color);
    /// Columns first-last (first <= last; nothing if not) of row y in `color`.
    void fill(int first, int last, int y, unsigned short color);

    /// A run whose words the caller sends: begin(x, y) addresses screen point (x, y), which
    /// must lie inside the clip rectangle, and opens the burst; every bus::write_data then
    /// writes the next point to the right; end() closes it.
    void begin(int x, int y);
/// Closes the run begin() opened.
    static void end() { wr_dat_stop(); }
    /// Switches the entry mode for the runs that follow, as the first begin does: for loops
    /// that write their runs with open_run_in_loop.
    void prepare();

private:
    bool switched_ = false;  ///< the entry mode advances along the rows
};

/// Screen column x, rows first-last (first <= last; nothing if not), cut to the clip
/// rectangle: one address set and one burst in the entry mode the controller keeps (its
/// horizontal GRAM address is the screen's y, run from the bottom row up).
void fill_column(int x, int first, int last, unsigned short color);

/// The screen rectangle x0-x1, y0-y1 (inclusive; empty where x0 > x1 or y0 > y1) cut to the
/// clip rectangle, in `color`: a few rows as runs, a larger block through a GRAM window.
void fill_area(int x0, int y0, int x1, int y1, unsigned short color);

/// The part of a window block (grid text cell, bar graph, bitmap) inside the clip rectangle.
/// A block's lines are GRAM lines, the screen's rows counted from the bottom (line L is row
/// 239 - L); along a line its words run along the screen's columns.
struct BlockCut {
    /// @{
    /// Lines of the block before the part, and in it.
    unsigned int skip_lines, lines;
    /// @}
    /// @{
    /// Words of each line before the part, and in it.
    unsigned int skip_columns, columns;
    /// @}
    bool whole;                          ///< the block lies inside the clip rectangle
};
/// Cuts the block of `lines` lines from GRAM line `first_line`, each of `columns` words from
/// screen column `first_column`; false when nothing of it is inside.
bool cut_block(int64_t first_line, int64_t lines, int64_t first_column, int64_t columns, BlockCut& cut);
/// For a cut that is not whole: the window and address of the part (of the block placed as
/// given to cut_block), the entry mode advancing along the lines, the burst opened. The
/// caller sends the part's words, line by line, then closes with wr_dat_stop and
/// window::horizontal_first; the window stays on the part.
void open_block_part(int64_t first_line, int64_t first_column, const BlockCut& cut);

/// A screen rectangle as one window block, cut to the clip rectangle, for the drawings that
/// send every point of a rectangle (glyph cells): the rectangle of `width` columns from
/// `left` and `height` rows from `top`. False when nothing of it is inside; else `cut` says
/// which part is (its lines are the rectangle's rows counted from its bottom row up, its
/// columns counted from its left), and the burst is open: the caller sends the part's words
/// row by row from the bottom row up, each row from left to right, then closes with
/// close_screen_block. The window stays on the part.
bool open_screen_block(int64_t left, int64_t top, int64_t width, int64_t height, BlockCut& cut);
/// Closes the burst open_screen_block opened and gives the entry mode its usual order back.
void close_screen_block();

}  // namespace pixels
#endif
