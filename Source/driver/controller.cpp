// Controller bring-up and the GRAM primitives every drawing operation builds on.
#include "driver/controller.h"

#include "driver/controller_table.h"
#include "driver/orientation.h"
#include "driver/registers.h"
#include "board/traits.h"

extern "C" {
unsigned short DeviceCode = 0;
}

namespace {

// The row of the controller DeviceCode names. DeviceCode is a global a caller may also set
// directly, so the look-up is remembered only for as long as the code stays the same.
// Inline: a pixel write asks for it every time.
[[gnu::always_inline]] inline const controller::Descriptor& fitted() {
    static unsigned short looked_up = 0;
    static const controller::Descriptor* row = &controller::kUnknown;
    if (DeviceCode != looked_up) {
        looked_up = DeviceCode;
        row = &controller::describe(DeviceCode);
    }
    return *row;
}

void write_sequence(const init::Step* steps, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (steps[i].is_pause) {
            delay(steps[i].value);
        } else {
            wr_reg(steps[i].reg, steps[i].value);
        }
    }
}

constexpr u16 kEntryModeAm = 1u << 3;
constexpr u16 kEntryModeId0 = 1u << 4, kEntryModeId1 = 1u << 5;

// The entry mode for an address that advances along the logical frame's x (`vertical`
// false) or y first: the programmed mode with the orientation's I/D and AM bits. Upright
// and along x it is the programmed mode itself (controller_table.h holds it to I/D 11,
// AM 0).
u16 entry_mode_for(const controller::Descriptor& row, bool vertical) {
    const orientation::Traversal t = orientation::traversal(orientation::state.quarter_turns, vertical);
    return static_cast<u16>((row.entry_mode & ~(kEntryModeAm | kEntryModeId0 | kEntryModeId1)) |
                            (t.x_increments ? kEntryModeId0 : 0) | (t.y_increments ? kEntryModeId1 : 0) |
                            (t.y_first ? kEntryModeAm : 0));
}

// The logical frame's last addresses: x is the logical screen's line, y its column.
unsigned int last_x() { return static_cast<unsigned int>(screen::last_row()); }
unsigned int last_y() { return static_cast<unsigned int>(screen::last_column()); }

// A GRAM address, as the GRAM's own: the address registers of the row (the SSD128x's X is
// 8 bits wide, as LCD_SetCursor sends it).
void write_gram_address(const controller::Descriptor& row, unsigned int x, unsigned int y) {
    if (row.address_x_register == reg::ili::GRAM_HORIZONTAL_ADDRESS) {
        wr_reg(row.address_x_register, static_cast<u16>(x));
    } else {
        wr_reg(row.address_x_register, static_cast<u8>(x));
    }
    wr_reg(row.address_y_register, static_cast<u16>(y));
}

// A turned screen's address, mapped to the GRAM's: apart, by a tail call, so that the upright
// address set under the runs keeps the small frame it had.
[[gnu::noinline]] void set_turned_address(const controller::Descriptor& row, unsigned int x, unsigned int y) {
    const orientation::GramPoint g = orientation::to_gram(orientation::state.quarter_turns, x, y);
    write_gram_address(row, g.x, g.y);
}

// ---- The command-set protocol ----

// A CS-framed command with its parameters, one byte a data write.
void send_command(u8 code, const u8* parameters, unsigned int count) {
    LCD_CS(0);
    bus::write_index(code);
    for (unsigned int i = 0; i < count; ++i) bus::write_word(parameters[i]);
    LCD_CS(1);
}

// The range a cursor opens: to the window's end, as the register-indexed counters run; from
// a cursor past it, to the edge of the GRAM (and a cursor beyond the GRAM stays a cell,
// which the controller ignores).
constexpr unsigned int range_end(unsigned int start, unsigned int window_end, unsigned int last) {
    return start <= window_end ? window_end : (start <= last ? last : start);
}
static_assert(range_end(0, 239, 239) == 239 && range_end(200, 100, 239) == 239 && range_end(250, 239, 239) == 250,
              "a cursor opens its range to the window's end, else the GRAM's");

// The window and cursor as the address commands of the next memory access, inside a
// transfer the caller framed: CASET, then PASET, start and end high byte first. The memory
// access control makes the host's column and page the logical frame's x and y; with the
// address running along y first, it exchanges them, and the column address is y. The bytes
// are laid out in memory first and sent by one loop of bus calls: these writes may come
// deep in a drawing's stack, and the loop keeps little in registers.
u8 address_bytes[8];

[[gnu::always_inline]] inline void emit_address() {
    const window::detail::CommandFrame& f = window::detail::command_frame;
    const unsigned int x_end = range_end(f.x, f.x_end, last_x()), y_end = range_end(f.y, f.y_end, last_y());
    const unsigned int values[4] = {f.vertical ? f.y : f.x, f.vertical ? y_end : x_end, f.vertical ? f.x : f.y,
                                    f.vertical ? x_end : y_end};
    for (unsigned int i = 0; i < 4; ++i) {
        address_bytes[2 * i] = static_cast<u8>(values[i] >> 8);
        address_bytes[2 * i + 1] = static_cast<u8>(values[i]);
    }
    for (const u8* p = address_bytes; p != address_bytes + 8;) {
        wr_cmd(p == address_bytes ? reg::dcs::CASET : reg::dcs::PASET);
        for (const u8* end = p + 4; p != end; ++p) wr_dat(*p);
    }
}
static_assert(reg::dcs::PASET == reg::dcs::CASET + 1, "the address commands follow each other");

// The address commands and then `command` (Memory Write or Read), CS already low.
[[gnu::noinline]] void open_memory_access(u8 command) {
    emit_address();
    wr_cmd(command);
}

void write_commands(const init::Command* commands, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        send_command(commands[i].code, commands[i].parameters, commands[i].count);
        if (commands[i].pause != 0) delay(commands[i].pause);
    }
}

// A command of one parameter, that parameter in a register: the access control is sent
// from deep in a drawing's runs, where a byte array on the stack would cost a frame more.
void send_command_with(u8 code, u8 parameter) {
    LCD_CS(0);
    bus::write_index(code);
    bus::write_word(parameter);
    LCD_CS(1);
}

// The module's own setting (upright, along x) with the orientation's flips.
void send_access_control(const controller::Descriptor& row, bool vertical) {
    send_command_with(reg::dcs::MADCTL, static_cast<u8>(row.access_control ^ orientation::access_control_flips(
                                                                                 orientation::state.quarter_turns, vertical)));
}

// The command-set controllers' identification reads, in the table's order: the code of the
// first whose bytes after the dummy read match, or 0 if none does.
unsigned short identify_command_set() {
    for (const controller::Descriptor& row : controller::kKnown) {
        if (!row.command_set()) continue;
        LCD_CS(0);
        wr_cmd(row.id_command);
        (void)rd_dat();  // dummy
        bool match = true;
        for (unsigned char expected : row.id_bytes) match = ((rd_dat() & 0xFFu) == expected) && match;
        LCD_CS(1);
        if (match) return row.code;
    }
    return 0;
}

// The whole logical frame, the address at its start.
window::detail::CommandFrame full_frame() {
    return {0, static_cast<u16>(last_x()), 0, static_cast<u16>(last_y()), 0, 0, false};
}

}  // namespace

namespace window {

void set(u16 x_start, u16 x_end, u16 y_start, u16 y_end) {
    if (fitted().command_set()) [[unlikely]] {
        detail::command_frame = {x_start, x_end, y_start, y_end, x_start, y_start, detail::command_frame.vertical};
        LCD_CS(1);
        return;
    }
    if (!orientation::upright()) {
        // The logical window's corners in the GRAM, each axis from its lower end.
        const orientation::GramPoint a = orientation::to_gram(orientation::state.quarter_turns, x_start, y_start);
        const orientation::GramPoint b = orientation::to_gram(orientation::state.quarter_turns, x_end, y_end);
        x_start = static_cast<u16>(a.x < b.x ? a.x : b.x);
        x_end = static_cast<u16>(a.x < b.x ? b.x : a.x);
        y_start = static_cast<u16>(a.y < b.y ? a.y : b.y);
        y_end = static_cast<u16>(a.y < b.y ? b.y : a.y);
    }
    wr_reg(reg::ili::WINDOW_H_START, x_start);
    wr_reg(reg::ili::WINDOW_H_END, x_end);
    wr_reg(reg::ili::WINDOW_V_START, y_start);
    wr_reg(reg::ili::WINDOW_V_END, y_end);
    if (fitted().ssd_window) {
        wr_reg(reg::ssd::HORIZONTAL_RAM_ADDRESS,
               static_cast<u16>((x_end & 0xFFu) << 8 | (x_start & 0xFFu)));
        wr_reg(reg::ssd::VERTICAL_RAM_START, y_start);
        wr_reg(reg::ssd::VERTICAL_RAM_END, y_end);
    }
}

// A controller that was never programmed has no entry mode the driver knows: nothing is
// written to it, rather than another chip's register.
void vertical_first() {
    const controller::Descriptor& row = fitted();
    if (row.command_set()) {
        detail::command_frame.vertical = true;
        send_access_control(row, true);
        return;
    }
    if (row.programmed()) wr_reg(row.entry_mode_register, entry_mode_for(row, true));
}

void horizontal_first() {
    const controller::Descriptor& row = fitted();
    if (row.command_set()) {
        detail::command_frame.vertical = false;
        send_access_control(row, false);
        return;
    }
    if (row.programmed()) wr_reg(row.entry_mode_register, entry_mode_for(row, false));
}

// Both ends are tail calls: the bursts that open here may sit deep in a drawing's stack.
void read_start() {
    if (fitted().command_set()) [[unlikely]]
        return open_memory_access(reg::dcs::RAMRD);
    wr_cmd(reg::GRAM_DATA);
}

bool addressed_by_commands() { return fitted().command_set(); }

void write_pixel_by_command(unsigned int x, unsigned int y, unsigned int color) {
    detail::command_frame.x = static_cast<u16>(x);
    detail::command_frame.y = static_cast<u16>(y);
    LCD_CS(0);
    emit_address();  // inline: one frame under the drawing that called
    wr_cmd(reg::dcs::RAMWR);
    wr_dat(static_cast<u16>(color));
    LCD_CS(1);
}

bool read_pixel_by_command(unsigned int x, unsigned int y, unsigned short& color) {
    if (!fitted().command_set()) return false;
    detail::command_frame.x = static_cast<u16>(x);
    detail::command_frame.y = static_cast<u16>(y);
    LCD_CS(0);
    open_memory_access(reg::dcs::RAMRD);
    (void)rd_dat();  // dummy
    const unsigned short red_green = rd_dat();
    const unsigned short blue = rd_dat();
    LCD_CS(1);
    // Red in bits 15-11 and green in 7-2 of the first word, blue in 15-11 of the second.
    color = static_cast<unsigned short>((red_green & 0xF800u) | ((red_green << 3) & 0x07E0u) | (blue >> 11));
    return true;
}

namespace detail {

constinit CommandFrame command_frame = {0, 239, 0, 319, 0, 0, false};

// DeviceCode is 0 at start-up: the cache starts with that code's pair.
constinit unsigned long cursor_cache = cursor_cache_word(
    0, {controller::describe(0).address_x_register, controller::describe(0).address_y_register});

// A command-set controller has no pair: the cache is left holding a word that never matches
// its code (its complement's, with the pair that code really has), so a pixel write finds no
// pair in the cache and takes the look-up, which dispatches; the register-indexed pixel path
// keeps its one test.
CursorRegisters look_up_cursor_registers() {
    const controller::Descriptor& row = fitted();
    const CursorRegisters pair{row.address_x_register, row.address_y_register};
    // Turned, the pair is no use to the pixel loops either (their addresses are the
    // logical frame's): the cache stays unmatched, and every pixel write is mapped.
    if (row.command_set() || !orientation::upright()) {
        // The complement is no listed code (controller_table.h): its pair is the unknown one.
        cursor_cache = cursor_cache_word(static_cast<unsigned short>(DeviceCode ^ 0xFFFFu),
                                         {controller::kUnknown.address_x_register, controller::kUnknown.address_y_register});
    } else {
        cursor_cache = cursor_cache_word(DeviceCode, pair);
    }
    return pair;
}

}  // namespace detail

void set_address(unsigned int x, unsigned int y) {
    const controller::Descriptor& row = fitted();
    if (row.command_set()) {
        detail::command_frame.x = static_cast<u16>(x);
        detail::command_frame.y = static_cast<u16>(y);
        LCD_CS(1);
        return;
    }
    if (!orientation::upright()) return set_turned_address(row, x, y);
    write_gram_address(row, x, y);
}

void set_cursor(unsigned int x, unsigned int y) {
    if (orientation::upright()) return LCD_SetCursor(static_cast<u8>(x), static_cast<u16>(y));
    set_address(x, y);
}

void apply_orientation() {
    const controller::Descriptor& row = fitted();
    // Whatever the cache holds, the next pixel write looks the pair up again.
    detail::cursor_cache = detail::cursor_cache_word(static_cast<unsigned short>(DeviceCode ^ 0xFFFFu),
                                                     {controller::kUnknown.address_x_register,
                                                      controller::kUnknown.address_y_register});
    if (!row.programmed()) return;
    if (row.command_set()) {
        detail::command_frame = full_frame();
        send_access_control(row, false);
        return;
    }
    LCD_WindowMax();
    horizontal_first();
}

}  // namespace window

extern "C" {

void LCD_Init(void) {
    orientation::return_upright();  // the sequences program the upright address order
    lcd_bus_setup();
    DeviceCode = rd_reg(reg::DEVICE_CODE);
#if TFTLCD_IDENTIFICATION_READS == 2
    // The first read after the reset pulse may come too early; only the second decides.
    delay(5);
    DeviceCode = rd_reg(reg::DEVICE_CODE);
#endif
    if (!fitted().programmed()) {
        // No register-indexed controller the driver knows: perhaps a command-set one, which
        // answers register 0 (its NOP) with nothing. If none answers either, the code read
        // stays, and the controller unprogrammed.
        const unsigned short register_code = DeviceCode;
        const unsigned short command_set_code = identify_command_set();
        DeviceCode = command_set_code != 0 ? command_set_code : register_code;
    }
    const controller::Descriptor& row = fitted();
    if (!row.programmed()) return;  // unknown controller: left unprogrammed
    if (row.command_set()) {
        window::detail::command_frame = full_frame();
        write_commands(row.commands, row.command_count);
        return;
    }
    write_sequence(row.sequence, row.sequence_length);
}

// The whole logical frame, which is the whole GRAM: 0-0xEF, 0-0x13F upright.
void LCD_WindowMax(void) { window::set(0x0000, static_cast<u16>(last_x()), 0x0000, static_cast<u16>(last_y())); }

void LCD_SetCursor(u8 Xpos, u16 Ypos) {
    const controller::Descriptor& row = fitted();
    if (row.command_set()) [[unlikely]] {
        window::detail::command_frame.x = Xpos;
        window::detail::command_frame.y = Ypos;
        LCD_CS(1);
        return;
    }
    if (!orientation::upright()) return window::set_address(Xpos, Ypos);
    wr_reg(row.address_x_register, Xpos);
    wr_reg(row.address_y_register, Ypos);
}

void LCD_WriteRAM_Prepare(void) {
    if (fitted().command_set()) [[unlikely]]
        return open_memory_access(reg::dcs::RAMWR);  // a tail call, as in window::read_start
    wr_cmd(reg::GRAM_DATA);
}

void LCD_Clear(unsigned short color) {
    LCD_WindowMax();
    LCD_SetCursor(0, 0);
    LCD_CS(0);
    LCD_WriteRAM_Prepare();
    wr_dat_start();
    bus::write_repeated(color, static_cast<unsigned long>(WIDTH) * HEIGHT);
    wr_dat_stop();
}

}  // extern "C"
