// Controller bring-up and the GRAM primitives every drawing operation builds on.
#include "driver/controller.h"

#include "driver/controller_table.h"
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

}  // namespace

namespace window {

void set(u16 x_start, u16 x_end, u16 y_start, u16 y_end) {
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
    if (row.programmed()) wr_reg(row.entry_mode_register, static_cast<u16>(row.entry_mode | kEntryModeAm));
}

void horizontal_first() {
    const controller::Descriptor& row = fitted();
    if (row.programmed()) wr_reg(row.entry_mode_register, row.entry_mode);
}

namespace detail {

// DeviceCode is 0 at start-up: the cache starts with that code's pair.
constinit unsigned long cursor_cache = cursor_cache_word(
    0, {controller::describe(0).address_x_register, controller::describe(0).address_y_register});

CursorRegisters look_up_cursor_registers() {
    const controller::Descriptor& row = fitted();
    const CursorRegisters pair{row.address_x_register, row.address_y_register};
    cursor_cache = cursor_cache_word(DeviceCode, pair);
    return pair;
}

}  // namespace detail

void set_address(unsigned int x, unsigned int y) {
    const controller::Descriptor& row = fitted();
    if (row.address_x_register == reg::ili::GRAM_HORIZONTAL_ADDRESS) {
        wr_reg(row.address_x_register, static_cast<u16>(x));
        wr_reg(row.address_y_register, static_cast<u16>(y));
    } else {
        LCD_SetCursor(static_cast<u8>(x), static_cast<u16>(y));
    }
}

}  // namespace window

extern "C" {

void LCD_Init(void) {
    lcd_bus_setup();
    DeviceCode = rd_reg(reg::DEVICE_CODE);
#if TFTLCD_IDENTIFICATION_READS == 2
    // The first read after the reset pulse may come too early; only the second decides.
    delay(5);
    DeviceCode = rd_reg(reg::DEVICE_CODE);
#endif
    const controller::Descriptor& row = fitted();
    if (!row.programmed()) return;  // unknown controller: left unprogrammed
    write_sequence(row.sequence, row.sequence_length);
}

void LCD_WindowMax(void) { window::set(0x0000, 0x00EF, 0x0000, 0x013F); }

void LCD_SetCursor(u8 Xpos, u16 Ypos) {
    const controller::Descriptor& row = fitted();
    wr_reg(row.address_x_register, Xpos);
    wr_reg(row.address_y_register, Ypos);
}

void LCD_WriteRAM_Prepare(void) { wr_cmd(reg::GRAM_DATA); }

void LCD_Clear(unsigned short color) {
    LCD_WindowMax();
    LCD_SetCursor(0, 0);
    LCD_CS(0);
    wr_cmd(reg::GRAM_DATA);
    wr_dat_start();
    bus::write_repeated(color, static_cast<unsigned long>(WIDTH) * HEIGHT);
    wr_dat_stop();
}

}  // extern "C"
