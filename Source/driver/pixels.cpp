// Pixel writes and reads, whole-screen fills and windowed rectangle fills.
#include "driver/pixels.h"

#include "driver/registers.h"

namespace clip {
constinit Area area{0, 0, WIDTH, HEIGHT};
}  // namespace clip

namespace pixels {

constinit bool window_narrowed = false;

void ensure_whole_window() {
    if (!window_narrowed) return;
    LCD_WindowMax();
    window_narrowed = false;
}

namespace {

// A command-set controller opens its memory write with its own command (RAMWR, after the
// address window), not the register-indexed 0x22: through LCD_WriteRAM_Prepare, reached by
// a tail call, so that the bursts deep in a drawing's stack take no frame more for it.
[[gnu::noinline]] void open_command_set_burst() {
    LCD_WriteRAM_Prepare();
    wr_dat_start();
}

void open_burst() {
    LCD_CS(0);
    if (window::addressed_by_commands()) [[unlikely]]
        return open_command_set_burst();
    wr_cmd(reg::GRAM_DATA);
    wr_dat_start();
}

// The rectangle cut to the clip rectangle; false when nothing is left.
bool cut_area(int& x0, int& y0, int& x1, int& y1) {
    return clip::cut(x0, x1, clip::area.left, clip::right()) && clip::cut(y0, y1, clip::area.top, clip::bottom());
}

// Up to this many rows a rectangle costs less as row runs (an address set each) than
// through a window (its set-up and its restoring).
constexpr int kRowsAsRuns = 4;

// A row of RowRuns::fill once the entry mode is switched, where the loops may run: the
// address set and the first word as one inline run, the rest its strobes. A shape's rows are
// many and short, and the calls of the address set's steps cost more than its strobes.
[[gnu::noinline]] void fill_row_in_loop(int first, int last, int y, unsigned short color) {
    const port::SendRun run = open_run_in_loop(window::cursor_registers(), static_cast<unsigned int>(first),
                                               gram_x(static_cast<unsigned int>(y)));
    bus::write_data_in_run(run, color);
    bus::close_run(run);
    bus::write_again_repeated(static_cast<unsigned long>(last - first));
    close_run_in_loop();
}

// The same row through the address set the screen's mapping makes.
[[gnu::noinline]] void fill_row_by_address(int first, int last, int y, unsigned short color) {
    window::set_address(static_cast<unsigned int>(screen::last_row() - y), static_cast<unsigned int>(first));
    open_burst();
    bus::write_repeated(color, static_cast<unsigned long>(last - first + 1));
    wr_dat_stop();
}

}  // namespace

RowRuns::~RowRuns() {
    if (switched_) window::horizontal_first();
}

void RowRuns::prepare() {
    if (switched_) return;
    ensure_whole_window();
    window::vertical_first();
    switched_ = true;
}

void RowRuns::begin(int x, int y) {
    prepare();
    window::set_address(static_cast<unsigned int>(screen::last_row() - y), static_cast<unsigned int>(x));
    open_burst();
}

void RowRuns::fill_between(int x0, int x1, int y, unsigned short color) {
    if (x0 <= x1) return fill(x0, x1, y, color);
    fill(x1, x0, y, color);
}

void RowRuns::fill(int first, int last, int y, unsigned short color) {
    if (y < clip::area.top || y > clip::bottom()) return;
    if (!clip::cut(first, last, clip::area.left, clip::right())) return;
    prepare();
    // Tail calls: the frame under the bus steps is one way's alone.
    if (loop_writes()) return fill_row_in_loop(first, last, y, color);
    fill_row_by_address(first, last, y, color);
}

void fill_column(int x, int first, int last, unsigned short color) {
    if (x < clip::area.left || x > clip::right()) return;
    if (!clip::cut(first, last, clip::area.top, clip::bottom())) return;
    ensure_whole_window();
    window::set_address(static_cast<unsigned int>(screen::last_row() - last), static_cast<unsigned int>(x));
    open_burst();
    bus::write_repeated(color, static_cast<unsigned long>(last - first + 1));
    wr_dat_stop();
}

void fill_area(int x0, int y0, int x1, int y1, unsigned short color) {
    if (!cut_area(x0, y0, x1, y1)) return;
    if (x0 == x1) return fill_column(x0, y0, y1, color);
    if (y1 - y0 < kRowsAsRuns) {
        RowRuns rows;
        for (int y = y0; y <= y1; ++y) rows.fill(x0, x1, y, color);
        return;
    }
    // The window's lines run along the screen's columns, bottom row first.
    const unsigned int first_line = static_cast<unsigned int>(screen::last_row() - y1);
    const unsigned int first_column = static_cast<unsigned int>(x0);
    window::set(static_cast<u16>(first_line), static_cast<u16>(screen::last_row() - y0), static_cast<u16>(first_column),
                static_cast<u16>(x1));
    window::set_address(first_line, first_column);
    open_burst();
    bus::write_repeated(color, static_cast<unsigned long>((x1 - x0 + 1) * (y1 - y0 + 1)));
    wr_dat_stop();
    LCD_WindowMax();
    window_narrowed = false;
}

bool cut_block(int64_t first_line, int64_t lines, int64_t first_column, int64_t columns, BlockCut& cut) {
    if (lines <= 0 || columns <= 0) return false;
    int64_t line_first = first_line, line_last = first_line + lines - 1;
    int64_t column_first = first_column, column_last = first_column + columns - 1;
    const int last_row = screen::last_row();
    cut.whole = line_first >= last_row - clip::bottom() && line_last <= last_row - clip::area.top &&
                column_first >= clip::area.left && column_last <= clip::right() && !clip::is_empty();
    if (!clip::cut(line_first, line_last, last_row - clip::bottom(), last_row - clip::area.top) ||
        !clip::cut(column_first, column_last, clip::area.left, clip::right()))
        return false;
    cut.skip_lines = static_cast<unsigned int>(line_first - first_line);
    cut.lines = static_cast<unsigned int>(line_last - line_first + 1);
    cut.skip_columns = static_cast<unsigned int>(column_first - first_column);
    cut.columns = static_cast<unsigned int>(column_last - column_first + 1);
    return true;
}

void open_block_part(int64_t first_line, int64_t first_column, const BlockCut& cut) {
    const unsigned int line = static_cast<unsigned int>(first_line + cut.skip_lines);
    const unsigned int column = static_cast<unsigned int>(first_column + cut.skip_columns);
    window::set(static_cast<u16>(line), static_cast<u16>(line + cut.lines - 1), static_cast<u16>(column),
                static_cast<u16>(column + cut.columns - 1));
    window::set_address(line, column);
    window_narrowed = true;
    window::vertical_first();
    open_burst();
}

bool open_screen_block(int64_t left, int64_t top, int64_t width, int64_t height, BlockCut& cut) {
    // GRAM lines are the screen's rows from the bottom up.
    const int64_t first_line = screen::last_row() - (top + height - 1);
    if (!cut_block(first_line, height, left, width, cut)) return false;
    open_block_part(first_line, left, cut);
    return true;
}

void close_screen_block() {
    wr_dat_stop();
    window::horizontal_first();
}

}  // namespace pixels

extern "C" {

u16 POINT_COLOR = 0x0000;
u16 BACK_COLOR = 0xFFFF;

void tftlcd_set_clip(int x0, int y0, int x1, int y1) {
    int left = x0 < x1 ? x0 : x1, right = x0 < x1 ? x1 : x0;
    int top = y0 < y1 ? y0 : y1, bottom = y0 < y1 ? y1 : y0;
    if (!clip::cut(left, right, 0, screen::last_column()) || !clip::cut(top, bottom, 0, screen::last_row())) {
        clip::area = {0, 0, 0, 0};
        return;
    }
    clip::area = {left, top, static_cast<unsigned int>(right - left + 1),
                  static_cast<unsigned int>(bottom - top + 1)};
}

void tftlcd_reset_clip(void) {
    clip::area = {0, 0, static_cast<unsigned int>(screen::width()), static_cast<unsigned int>(screen::height())};
}

// The first pixel write after DeviceCode changed: the look-up, then the write.
[[gnu::noinline]] static void write_pixel_at(window::CursorRegisters cursor, unsigned int x, unsigned int y, int color) {
    pixels::write_pixel(cursor, x, y, color);
}

// A turned screen's pixel on a register-indexed controller: its logical address mapped to
// the GRAM.
[[gnu::noinline]] static void write_turned_pixel(unsigned int x, unsigned int y, int color) {
    const window::CursorRegisters cursor = window::detail::look_up_cursor_registers();
    const orientation::GramPoint g = orientation::to_gram(
        orientation::state.quarter_turns, static_cast<unsigned int>(screen::last_row()) - y, x);
    bus::write_point({cursor.x, cursor.y, reg::GRAM_DATA}, g.x, g.y, static_cast<unsigned int>(color));
}

// A command-set controller, or a turned screen, always comes here (no pair is cached for
// them). Each end is a tail call, so that this adds no frame under the glyph loops that
// call tftlcd_write_pixel.
[[gnu::noinline]] static void write_pixel_after_look_up(unsigned int x, unsigned int y, int color) {
    if (window::addressed_by_commands())
        return window::write_pixel_by_command(static_cast<unsigned int>(screen::last_row()) - y, x,
                                              static_cast<unsigned int>(color));
    if (!orientation::upright()) return write_turned_pixel(x, y, color);
    return write_pixel_at(window::detail::look_up_cursor_registers(), x, y, color);
}

// On a 16-byte boundary, a flash line of the LPC17xx's accelerator: its cost then does not
// depend on where the linker happens to put it.
TFT32_RAMFUNC [[gnu::aligned(16)]] void tftlcd_write_pixel(unsigned int x, unsigned int y, int color) {
    if (!clip::contains(x, y)) return;
    // LCD_SetCursor, then the GRAM write, every step inline.
    window::CursorRegisters cursor;
    if (!window::cached_cursor_registers(cursor)) [[unlikely]]
        return write_pixel_after_look_up(x, y, color);
    pixels::write_pixel(cursor, x, y, color);
}

int tftlcd_read_pixel(int x, int y) {
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x > screen::last_column()) x = screen::last_column();
    if (y > screen::last_row()) y = screen::last_row();
    const unsigned int line = static_cast<unsigned int>(screen::last_row() - y);
    unsigned short by_command = 0;
    if (window::read_pixel_by_command(line, static_cast<unsigned int>(x), by_command)) return by_command;
    window::set_cursor(line, static_cast<unsigned int>(x));
    LCD_CS(0);
    window::read_start();
    (void)rd_dat();  // the controller's first read after the index is a dummy
    const unsigned short color = rd_dat();
    LCD_CS(1);
    return color;
}

void tftlcd_clear(void) { tftlcd_fill(0xFFFF); }

void tftlcd_fill(int color) {
    if (clip::is_whole_screen()) return LCD_Clear(static_cast<unsigned short>(color));
    pixels::fill_area(0, 0, screen::last_column(), screen::last_row(), static_cast<unsigned short>(color));
}

void LCD_DrawPoint1(u16 x, u16 y, u16 color) {
    // Controller point (x, y) is screen point (y, 239 - x) (upright); an x beyond the GRAM is
    // beyond every clip rectangle.
    if (!clip::contains(y, static_cast<unsigned int>(screen::last_row()) - x)) return;
    LCD_WindowMax();
    window::set_cursor(x, y);
    LCD_CS(0);
    LCD_WriteRAM_Prepare();
    wr_dat_start();
    wr_dat_only(color);
    wr_dat_stop();
}

void LCD_DrawPoint(u16 x, u16 y) { LCD_DrawPoint1(x, y, POINT_COLOR); }

void LCD_Fill(u8 xsta, u16 ysta, u8 xend, u16 yend, u16 color) {
    if (xsta <= xend && ysta <= yend) {
        // Cut to the clip rectangle in controller terms: its lines are the screen's rows
        // from the bottom up, its vertical address the screen's columns. A rectangle inside
        // it is sent as given.
        const int line_first = screen::last_row() - clip::bottom(), line_last = screen::last_row() - clip::area.top;
        const int first_x = xsta > line_first ? xsta : line_first;
        const int last_x = xend < line_last ? xend : line_last;
        const int first_y = ysta > clip::area.left ? ysta : clip::area.left;
        const int last_y = yend < clip::right() ? yend : clip::right();
        if (first_x > last_x || first_y > last_y) return;
        xsta = static_cast<u8>(first_x);
        xend = static_cast<u8>(last_x);
        ysta = static_cast<u16>(first_y);
        yend = static_cast<u16>(last_y);
    }
    window::set(xsta, xend, ysta, yend);
    LCD_SetCursor(xsta, ysta);
    LCD_CS(0);
    LCD_WriteRAM_Prepare();
    wr_dat_start();
    // A reversed range is empty. Taken as unsigned, its negative count would stream about
    // four billion pixels.
    const int lines = static_cast<int>(yend) - static_cast<int>(ysta) + 1;
    const int columns = static_cast<int>(xend) - static_cast<int>(xsta) + 1;
    const u32 count = (lines > 0 && columns > 0) ? static_cast<u32>(lines * columns) : 0u;
    bus::write_repeated(color, count);
    // The first window write ends the burst (wr_reg raises CS).
    LCD_WindowMax();
}

}  // extern "C"
