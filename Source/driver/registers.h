// Controller register indices, named after the controllers' datasheets.
#pragma once

#include <stdint.h>

namespace reg {

// Shared by both families.
constexpr uint8_t DEVICE_CODE = 0x00;        // read: identification; write 1: start oscillator
constexpr uint8_t DRIVER_OUTPUT_CONTROL = 0x01;
constexpr uint8_t DISPLAY_CONTROL = 0x07;
constexpr uint8_t GRAM_DATA = 0x22;

// ILI932x family.
namespace ili {
constexpr uint8_t LCD_DRIVING_CONTROL = 0x02;
constexpr uint8_t ENTRY_MODE = 0x03;
constexpr uint8_t RESIZE_CONTROL = 0x04;
constexpr uint8_t DISPLAY_CONTROL_2 = 0x08;
constexpr uint8_t DISPLAY_CONTROL_3 = 0x09;
constexpr uint8_t DISPLAY_CONTROL_4 = 0x0A;
constexpr uint8_t RGB_INTERFACE_CONTROL_1 = 0x0C;
constexpr uint8_t FRAME_MARKER_POSITION = 0x0D;
constexpr uint8_t RGB_INTERFACE_CONTROL_2 = 0x0F;
constexpr uint8_t POWER_CONTROL_1 = 0x10;
constexpr uint8_t POWER_CONTROL_2 = 0x11;
constexpr uint8_t POWER_CONTROL_3 = 0x12;
constexpr uint8_t POWER_CONTROL_4 = 0x13;
constexpr uint8_t GRAM_HORIZONTAL_ADDRESS = 0x20;
constexpr uint8_t GRAM_VERTICAL_ADDRESS = 0x21;
constexpr uint8_t POWER_CONTROL_7 = 0x29;
constexpr uint8_t FRAME_RATE_AND_COLOR_CONTROL = 0x2B;
constexpr uint8_t GAMMA_CONTROL_1 = 0x30;
constexpr uint8_t GAMMA_CONTROL_2 = 0x31;
constexpr uint8_t GAMMA_CONTROL_3 = 0x32;
constexpr uint8_t GAMMA_CONTROL_4 = 0x35;
constexpr uint8_t GAMMA_CONTROL_5 = 0x36;
constexpr uint8_t GAMMA_CONTROL_6 = 0x37;
constexpr uint8_t GAMMA_CONTROL_7 = 0x38;
constexpr uint8_t GAMMA_CONTROL_8 = 0x39;
constexpr uint8_t GAMMA_CONTROL_9 = 0x3C;
constexpr uint8_t GAMMA_CONTROL_10 = 0x3D;
constexpr uint8_t WINDOW_H_START = 0x50;
constexpr uint8_t WINDOW_H_END = 0x51;
constexpr uint8_t WINDOW_V_START = 0x52;
constexpr uint8_t WINDOW_V_END = 0x53;
constexpr uint8_t GATE_SCAN_CONTROL = 0x60;
constexpr uint8_t BASE_IMAGE_CONTROL = 0x61;
constexpr uint8_t VERTICAL_SCROLL_CONTROL = 0x6A;
constexpr uint8_t PARTIAL_IMAGE_1_POSITION = 0x80;
constexpr uint8_t PARTIAL_IMAGE_1_START = 0x81;
constexpr uint8_t PARTIAL_IMAGE_1_END = 0x82;
constexpr uint8_t PARTIAL_IMAGE_2_POSITION = 0x83;
constexpr uint8_t PARTIAL_IMAGE_2_START = 0x84;
constexpr uint8_t PARTIAL_IMAGE_2_END = 0x85;
constexpr uint8_t PANEL_INTERFACE_CONTROL_1 = 0x90;
constexpr uint8_t PANEL_INTERFACE_CONTROL_2 = 0x92;
constexpr uint8_t PANEL_INTERFACE_CONTROL_3 = 0x93;
constexpr uint8_t PANEL_INTERFACE_CONTROL_4 = 0x95;
constexpr uint8_t PANEL_INTERFACE_CONTROL_5 = 0x97;
constexpr uint8_t PANEL_INTERFACE_CONTROL_6 = 0x98;
constexpr uint8_t INTERNAL_TIMING = 0xE7;  // vendor timing register written first on the 0x9325
}  // namespace ili

// SSD128x family (and the SSD2119-type 0x8999).
namespace ssd {
constexpr uint8_t LCD_DRIVE_AC_CONTROL = 0x02;
constexpr uint8_t POWER_CONTROL_1 = 0x03;
constexpr uint8_t COMPARE_REGISTER_1 = 0x05;
constexpr uint8_t COMPARE_REGISTER_2 = 0x06;
constexpr uint8_t FRAME_CYCLE_CONTROL = 0x0B;
constexpr uint8_t POWER_CONTROL_2 = 0x0C;
constexpr uint8_t POWER_CONTROL_3 = 0x0D;
constexpr uint8_t POWER_CONTROL_4 = 0x0E;
constexpr uint8_t GATE_SCAN_START = 0x0F;
constexpr uint8_t SLEEP_MODE = 0x10;
constexpr uint8_t ENTRY_MODE = 0x11;
constexpr uint8_t HORIZONTAL_PORCH = 0x16;
constexpr uint8_t VERTICAL_PORCH = 0x17;
constexpr uint8_t POWER_CONTROL_5 = 0x1E;
constexpr uint8_t VENDOR_R20 = 0x20;  // undocumented analogue trim of the 0x8999 sequence
constexpr uint8_t RAM_WRITE_MASK_1 = 0x23;
constexpr uint8_t RAM_WRITE_MASK_2 = 0x24;
constexpr uint8_t FRAME_FREQUENCY = 0x25;
constexpr uint8_t ANALOG_SETTING = 0x26;
constexpr uint8_t VENDOR_R27 = 0x27;
constexpr uint8_t VCOM_OTP_1 = 0x28;
constexpr uint8_t VENDOR_R2E = 0x2E;
constexpr uint8_t VENDOR_R2F = 0x2F;
constexpr uint8_t GAMMA_CONTROL_1 = 0x30;
constexpr uint8_t GAMMA_CONTROL_2 = 0x31;
constexpr uint8_t GAMMA_CONTROL_3 = 0x32;
constexpr uint8_t GAMMA_CONTROL_4 = 0x33;
constexpr uint8_t GAMMA_CONTROL_5 = 0x34;
constexpr uint8_t GAMMA_CONTROL_6 = 0x35;
constexpr uint8_t GAMMA_CONTROL_7 = 0x36;
constexpr uint8_t GAMMA_CONTROL_8 = 0x37;
constexpr uint8_t GAMMA_CONTROL_9 = 0x3A;
constexpr uint8_t GAMMA_CONTROL_10 = 0x3B;
constexpr uint8_t VERTICAL_SCROLL_CONTROL_1 = 0x41;
constexpr uint8_t VERTICAL_SCROLL_CONTROL_2 = 0x42;
constexpr uint8_t HORIZONTAL_RAM_ADDRESS = 0x44;  // end in bits 15-8, start in bits 7-0
constexpr uint8_t VERTICAL_RAM_START = 0x45;
constexpr uint8_t VERTICAL_RAM_END = 0x46;
constexpr uint8_t FIRST_WINDOW_START = 0x48;
constexpr uint8_t FIRST_WINDOW_END = 0x49;
constexpr uint8_t SECOND_WINDOW_START = 0x4A;
constexpr uint8_t SECOND_WINDOW_END = 0x4B;
constexpr uint8_t GDDRAM_X = 0x4E;
constexpr uint8_t GDDRAM_Y = 0x4F;
}  // namespace ssd

// Command-set controllers of the MIPI DCS kind (ILI9341, ST7789V): 8-bit commands, their
// parameters one byte a data write on D7-D0 (docs/controllers.md).
namespace dcs {
constexpr uint8_t NOP = 0x00;
constexpr uint8_t SWRESET = 0x01;        // software reset: 5 ms before the next command
constexpr uint8_t RDDID = 0x04;          // read display ID: dummy, ID1, ID2, ID3
constexpr uint8_t SLPOUT = 0x11;         // sleep out: 120 ms after a reset, 5 ms before the next
constexpr uint8_t DISPON = 0x29;
constexpr uint8_t CASET = 0x2A;          // column address set: start, end (two bytes each)
constexpr uint8_t PASET = 0x2B;          // page address set: start, end
constexpr uint8_t RAMWR = 0x2C;          // memory write from (column start, page start)
constexpr uint8_t RAMRD = 0x2E;          // memory read: dummy first
constexpr uint8_t MADCTL = 0x36;         // memory access control
constexpr uint8_t COLMOD = 0x3A;         // interface pixel format
constexpr uint8_t RDID4 = 0xD3;          // ILI9341: dummy, 00h, 93h, 41h

// MADCTL bits.
constexpr uint8_t MADCTL_MY = 0x80;   // row address order
constexpr uint8_t MADCTL_MX = 0x40;   // column address order
constexpr uint8_t MADCTL_MV = 0x20;   // row/column exchange
constexpr uint8_t MADCTL_BGR = 0x08;  // colour order of the panel's filters
// COLMOD: 16 bits a pixel on the MCU interface (RGB565).
constexpr uint8_t COLMOD_16BIT = 0x55;
}  // namespace dcs

}  // namespace reg
