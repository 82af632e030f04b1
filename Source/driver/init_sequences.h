/// @file
/// The four controller initialisation sequences: register writes and pauses, in order.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "driver/registers.h"

namespace init {

/// One step of a sequence: a register write, or a pause of `delay(value)`.
struct Step {
    bool is_pause;   ///< true: a pause, no write
    uint8_t reg;     ///< the register written (0 for a pause)
    uint16_t value;  ///< the value written, or the pause's count for delay()
};

/// A register write step: `v` into register `r`.
constexpr Step w(uint8_t r, uint16_t v) { return Step{false, r, v}; }
/// A pause step: `delay(n)`.
constexpr Step pause(uint16_t n) { return Step{true, 0, n}; }

/// A sequence as a pointer and a length, so one loop writes any of them.
struct Sequence {
    const Step* steps;  ///< the first step
    size_t count;       ///< how many steps
};

using namespace reg;
using namespace reg::ili;

/// The ILI9325 and ILI9328 sequence (their datasheet's power-on flow).
inline constexpr Step kIli9325[] = {
    w(INTERNAL_TIMING, 0x0010), w(DEVICE_CODE, 0x0001), w(DRIVER_OUTPUT_CONTROL, 0x0100),
    w(LCD_DRIVING_CONTROL, 0x0700), w(ENTRY_MODE, 0x1030), w(RESIZE_CONTROL, 0x0000),
    w(DISPLAY_CONTROL_2, 0x0207), w(DISPLAY_CONTROL_3, 0x0000), w(DISPLAY_CONTROL_4, 0x0000),
    w(RGB_INTERFACE_CONTROL_1, 0x0001), w(FRAME_MARKER_POSITION, 0x0000),
    w(RGB_INTERFACE_CONTROL_2, 0x0000),
    // Power on: everything off, then the supply steps with settling pauses.
    w(POWER_CONTROL_1, 0x0000), w(POWER_CONTROL_2, 0x0007), w(POWER_CONTROL_3, 0x0000),
    w(POWER_CONTROL_4, 0x0000), pause(5),
    w(POWER_CONTROL_1, 0x1590), w(POWER_CONTROL_2, 0x0227), pause(5),
    w(POWER_CONTROL_3, 0x009C), pause(5),
    w(POWER_CONTROL_4, 0x1900), w(POWER_CONTROL_7, 0x0023), w(FRAME_RATE_AND_COLOR_CONTROL, 0x000E),
    pause(5),
    w(GRAM_HORIZONTAL_ADDRESS, 0x0000), w(GRAM_VERTICAL_ADDRESS, 0x013F), pause(5),
    // Gamma curve.
    w(GAMMA_CONTROL_1, 0x0007), w(GAMMA_CONTROL_2, 0x0707), w(GAMMA_CONTROL_3, 0x0006),
    w(GAMMA_CONTROL_4, 0x0704), w(GAMMA_CONTROL_5, 0x1F04), w(GAMMA_CONTROL_6, 0x0004),
    w(GAMMA_CONTROL_7, 0x0000), w(GAMMA_CONTROL_8, 0x0706), w(GAMMA_CONTROL_9, 0x0701),
    w(GAMMA_CONTROL_10, 0x000F), pause(5),
    // Full window, scan, partial images off, panel timing.
    w(WINDOW_H_START, 0x0000), w(WINDOW_H_END, 0x00EF), w(WINDOW_V_START, 0x0000),
    w(WINDOW_V_END, 0x013F), w(GATE_SCAN_CONTROL, 0xA700), w(BASE_IMAGE_CONTROL, 0x0001),
    w(VERTICAL_SCROLL_CONTROL, 0x0000), w(PARTIAL_IMAGE_1_POSITION, 0x0000),
    w(PARTIAL_IMAGE_1_START, 0x0000), w(PARTIAL_IMAGE_1_END, 0x0000),
    w(PARTIAL_IMAGE_2_POSITION, 0x0000), w(PARTIAL_IMAGE_2_START, 0x0000),
    w(PARTIAL_IMAGE_2_END, 0x0000), w(PANEL_INTERFACE_CONTROL_1, 0x0010),
    w(PANEL_INTERFACE_CONTROL_2, 0x0000), w(PANEL_INTERFACE_CONTROL_3, 0x0003),
    w(PANEL_INTERFACE_CONTROL_4, 0x0110), w(PANEL_INTERFACE_CONTROL_5, 0x0000),
    w(PANEL_INTERFACE_CONTROL_6, 0x0000),
    w(DISPLAY_CONTROL, 0x0133), w(GRAM_HORIZONTAL_ADDRESS, 0x0000),
    w(GRAM_VERTICAL_ADDRESS, 0x013F),
};

/// The ILI9320 and ILI9300 sequence.
inline constexpr Step kIli9320[] = {
    w(DEVICE_CODE, 0x0000), w(DRIVER_OUTPUT_CONTROL, 0x0100), w(LCD_DRIVING_CONTROL, 0x0700),
    w(ENTRY_MODE, 0x1030), w(RESIZE_CONTROL, 0x0000), w(DISPLAY_CONTROL_2, 0x0202),
    w(DISPLAY_CONTROL_3, 0x0000), w(DISPLAY_CONTROL_4, 0x0000),
    w(RGB_INTERFACE_CONTROL_1, 0x0001), w(FRAME_MARKER_POSITION, 0x0000),
    w(RGB_INTERFACE_CONTROL_2, 0x0000), pause(5),
    w(DISPLAY_CONTROL, 0x0101), pause(5),
    w(POWER_CONTROL_1, 0x10C0), w(POWER_CONTROL_2, 0x0007), w(POWER_CONTROL_3, 0x0110),
    w(POWER_CONTROL_4, 0x0B00), w(POWER_CONTROL_7, 0x0000),
    w(FRAME_RATE_AND_COLOR_CONTROL, 0x4010),
    w(WINDOW_H_START, 0x0000), w(WINDOW_H_END, 0x00EF), w(WINDOW_V_START, 0x0000),
    w(WINDOW_V_END, 0x013F), w(GATE_SCAN_CONTROL, 0x2700), w(BASE_IMAGE_CONTROL, 0x0001),
    w(VERTICAL_SCROLL_CONTROL, 0x0000), w(PARTIAL_IMAGE_1_POSITION, 0x0000),
    w(PARTIAL_IMAGE_1_START, 0x0000), w(PARTIAL_IMAGE_1_END, 0x0000),
    w(PARTIAL_IMAGE_2_POSITION, 0x0000), w(PARTIAL_IMAGE_2_START, 0x0000),
    w(PARTIAL_IMAGE_2_END, 0x0000), w(PANEL_INTERFACE_CONTROL_1, 0x0010),
    w(PANEL_INTERFACE_CONTROL_2, 0x0000), w(PANEL_INTERFACE_CONTROL_3, 0x0001),
    w(PANEL_INTERFACE_CONTROL_4, 0x0110), w(PANEL_INTERFACE_CONTROL_5, 0x0000),
    w(PANEL_INTERFACE_CONTROL_6, 0x0000),
    w(DISPLAY_CONTROL, 0x0173),
};

namespace s = reg::ssd;

/// The SSD2119 (0x8999) sequence.
inline constexpr Step kSsd8999[] = {
    w(DEVICE_CODE, 0x0001), w(DRIVER_OUTPUT_CONTROL, 0x3B3F), w(s::LCD_DRIVE_AC_CONTROL, 0x0600),
    w(s::POWER_CONTROL_2, 0x0007), w(s::POWER_CONTROL_3, 0x0006), w(s::POWER_CONTROL_4, 0x3200),
    w(s::POWER_CONTROL_5, 0x00BB), w(s::POWER_CONTROL_1, 0x6A64), w(s::GATE_SCAN_START, 0x0000),
    w(s::HORIZONTAL_RAM_ADDRESS, 0xEF00), w(s::VERTICAL_RAM_START, 0x0000),
    w(s::VERTICAL_RAM_END, 0x013F),
    w(s::GAMMA_CONTROL_1, 0x0000), w(s::GAMMA_CONTROL_2, 0x0706), w(s::GAMMA_CONTROL_3, 0x0206),
    w(s::GAMMA_CONTROL_4, 0x0300), w(s::GAMMA_CONTROL_5, 0x0002), w(s::GAMMA_CONTROL_6, 0x0000),
    w(s::GAMMA_CONTROL_7, 0x0707), w(s::GAMMA_CONTROL_8, 0x0200), w(s::GAMMA_CONTROL_9, 0x0908),
    w(s::GAMMA_CONTROL_10, 0x0F0D),
    w(s::VCOM_OTP_1, 0x0006), w(s::VENDOR_R2F, 0x12EB), w(s::ANALOG_SETTING, 0x7000),
    w(s::VENDOR_R20, 0xB0E3), w(s::VENDOR_R27, 0x0044), w(s::VENDOR_R2E, 0x7E45),
    w(s::SLEEP_MODE, 0x0000), pause(8),
    w(s::ENTRY_MODE, 0x6870), w(DISPLAY_CONTROL, 0x0033),
};

/// The SSD1289 (0x8989) sequence.
inline constexpr Step kSsd8989[] = {
    w(DISPLAY_CONTROL, 0x0021), w(DEVICE_CODE, 0x0001), w(DISPLAY_CONTROL, 0x0023),
    w(s::SLEEP_MODE, 0x0000), pause(5),
    w(DISPLAY_CONTROL, 0x0033), w(s::ENTRY_MODE, 0x6070), w(s::LCD_DRIVE_AC_CONTROL, 0x0600),
    w(s::POWER_CONTROL_1, 0x0804), w(s::POWER_CONTROL_2, 0x0000), w(s::POWER_CONTROL_3, 0x0808),
    w(s::POWER_CONTROL_4, 0x2900), w(s::POWER_CONTROL_5, 0x00B8),
    w(DRIVER_OUTPUT_CONTROL, 0x2B3F), w(s::SLEEP_MODE, 0x0000), w(s::COMPARE_REGISTER_1, 0x0000),
    w(s::COMPARE_REGISTER_2, 0x0000), w(s::HORIZONTAL_PORCH, 0xEF1C), w(s::VERTICAL_PORCH, 0x0003),
    w(DISPLAY_CONTROL, 0x0233), w(s::FRAME_CYCLE_CONTROL, 0x01C0), w(s::GATE_SCAN_START, 0x0000),
    w(s::VERTICAL_SCROLL_CONTROL_1, 0x0000), w(s::VERTICAL_SCROLL_CONTROL_2, 0x0000),
    w(s::FIRST_WINDOW_START, 0x0000), w(s::FIRST_WINDOW_END, 0x013F),
    w(s::SECOND_WINDOW_START, 0x0000), w(s::SECOND_WINDOW_END, 0x0000),
    w(s::HORIZONTAL_RAM_ADDRESS, 0xEF00), w(s::VERTICAL_RAM_START, 0x0000),
    w(s::VERTICAL_RAM_END, 0x013F),
    w(s::GAMMA_CONTROL_1, 0x0707), w(s::GAMMA_CONTROL_2, 0x0204), w(s::GAMMA_CONTROL_3, 0x0204),
    w(s::GAMMA_CONTROL_4, 0x0502), w(s::GAMMA_CONTROL_5, 0x0507), w(s::GAMMA_CONTROL_6, 0x0204),
    w(s::GAMMA_CONTROL_7, 0x0204), w(s::GAMMA_CONTROL_8, 0x0502), w(s::GAMMA_CONTROL_9, 0x0302),
    w(s::GAMMA_CONTROL_10, 0x0302),
    w(s::RAM_WRITE_MASK_1, 0x0000), w(s::RAM_WRITE_MASK_2, 0x0000), w(s::FRAME_FREQUENCY, 0x8000),
    w(s::GDDRAM_Y, 0x0000), w(s::GDDRAM_X, 0x0000),
};

/// The register writes of a sequence, pauses not counted.
template <size_t N>
constexpr size_t writes(const Step (&steps)[N]) {
    size_t n = 0;
    for (const Step& step : steps) n += step.is_pause ? 0 : 1;
    return n;
}

// The counts the controllers' sequences are known by: a dropped or doubled line shows here.
static_assert(writes(kIli9325) == 56 && sizeof(kIli9325) / sizeof(Step) == 62, "0x9325 sequence");
static_assert(writes(kIli9320) == 38 && sizeof(kIli9320) / sizeof(Step) == 40, "0x9320 sequence");
static_assert(writes(kSsd8999) == 31 && sizeof(kSsd8999) / sizeof(Step) == 32, "0x8999 sequence");
static_assert(writes(kSsd8989) == 45 && sizeof(kSsd8989) / sizeof(Step) == 46, "0x8989 sequence");

/// Whether the sequence writes register r, and its first write there is v.
constexpr bool sets_entry_mode(const Step* steps, size_t n, uint8_t r, uint16_t v) {
    for (size_t i = 0; i < n; ++i)
        if (!steps[i].is_pause && steps[i].reg == r) return steps[i].value == v;
    return false;
}
// (controller_table.h checks each row's entry mode against its sequence.)

/// One step of a command-set controller's sequence: a command with its parameters (one byte
/// each), then a pause of `delay(pause)` if pause is not 0.
struct Command {
    uint8_t code;           ///< the command byte (RS low)
    uint8_t count;          ///< how many of `parameters` follow it (RS high), 0-2
    uint8_t parameters[2];  ///< its parameter bytes
    uint16_t pause;         ///< delay(pause) after it; 0: none
};

/// A command without parameters, then a pause of delay(pause_after) unless 0.
constexpr Command c(uint8_t code, uint16_t pause_after = 0) { return Command{code, 0, {0, 0}, pause_after}; }
/// A command with one parameter byte, then a pause of delay(pause_after) unless 0.
constexpr Command c(uint8_t code, uint8_t parameter, uint16_t pause_after) {
    return Command{code, 1, {parameter, 0}, pause_after};
}

namespace d = reg::dcs;
/// The ILI9341's sequence, the datasheets' power-on flow: software reset (the SAM7X board has no reset line), sleep
/// out no sooner than 120 ms after it, then 5 ms before the next command; RGB565 on the
/// 16-bit bus, the memory access control of the module, display on. A pause of 1 is at
/// least 10 ms on either board and 20 at least 150 ms (delay() passes: 4 cycles at 100 MHz
/// on the LPC17xx, about 20 at 48 MHz on the SAM7X). The vendors' panel-specific power and
/// gamma settings are left at their reset values.
inline constexpr Command kIli9341[] = {
    c(d::SWRESET, 20), c(d::SLPOUT, 1), c(d::COLMOD, d::COLMOD_16BIT, 0),
    c(d::MADCTL, d::MADCTL_MX | d::MADCTL_BGR, 0), c(d::DISPON),
};
/// The ST7789V's sequence: the ILI9341's with the memory access control left at 0.
inline constexpr Command kSt7789v[] = {
    c(d::SWRESET, 20), c(d::SLPOUT, 1), c(d::COLMOD, d::COLMOD_16BIT, 0), c(d::MADCTL, 0x00, 0), c(d::DISPON),
};

/// Whether the commands set parameter `value` with `code` (its first occurrence).
constexpr bool sets_parameter(const Command* commands, size_t n, uint8_t code, uint8_t value) {
    for (size_t i = 0; i < n; ++i)
        if (commands[i].code == code) return commands[i].count == 1 && commands[i].parameters[0] == value;
    return false;
}
/// Whether sleep out waits the 120 ms after the reset and 5 ms before the next command, at
/// 10 ms a pause at the least.
constexpr bool waits_after_reset_and_sleep_out(const Command* commands, size_t n) {
    bool reset_waited = false;
    for (size_t i = 0; i < n; ++i) {
        if (commands[i].code == reg::dcs::SWRESET) reset_waited = commands[i].pause * 10 >= 120;
        if (commands[i].code == reg::dcs::SLPOUT) return reset_waited && commands[i].pause >= 1;
    }
    return false;
}

}  // namespace init
