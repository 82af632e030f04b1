/// @file
/// Controller register indices, named after the controllers' datasheets.
#pragma once

#include <stdint.h>

namespace reg {

// Shared by both families.
constexpr uint8_t DEVICE_CODE = 0x00;        ///< read: identification; write 1: start oscillator
constexpr uint8_t DRIVER_OUTPUT_CONTROL = 0x01;  ///< R01h: driver output control
constexpr uint8_t DISPLAY_CONTROL = 0x07;  ///< R07h: display control
constexpr uint8_t GRAM_DATA = 0x22;  ///< R22h: GRAM data

/// ILI932x family.
namespace ili {
constexpr uint8_t LCD_DRIVING_CONTROL = 0x02;  ///< R02h: LCD driving control
constexpr uint8_t ENTRY_MODE = 0x03;  ///< R03h: entry mode
constexpr uint8_t RESIZE_CONTROL = 0x04;  ///< R04h: resize control
constexpr uint8_t DISPLAY_CONTROL_2 = 0x08;  ///< R08h: display control 2
constexpr uint8_t DISPLAY_CONTROL_3 = 0x09;  ///< R09h: display control 3
constexpr uint8_t DISPLAY_CONTROL_4 = 0x0A;  ///< R0Ah: display control 4
constexpr uint8_t RGB_INTERFACE_CONTROL_1 = 0x0C;  ///< R0Ch: RGB interface control 1
constexpr uint8_t FRAME_MARKER_POSITION = 0x0D;  ///< R0Dh: frame marker position
constexpr uint8_t RGB_INTERFACE_CONTROL_2 = 0x0F;  ///< R0Fh: RGB interface control 2
constexpr uint8_t POWER_CONTROL_1 = 0x10;  ///< R10h: power control 1
constexpr uint8_t POWER_CONTROL_2 = 0x11;  ///< R11h: power control 2
constexpr uint8_t POWER_CONTROL_3 = 0x12;  ///< R12h: power control 3
constexpr uint8_t POWER_CONTROL_4 = 0x13;  ///< R13h: power control 4
constexpr uint8_t GRAM_HORIZONTAL_ADDRESS = 0x20;  ///< R20h: GRAM horizontal address
constexpr uint8_t GRAM_VERTICAL_ADDRESS = 0x21;  ///< R21h: GRAM vertical address
constexpr uint8_t POWER_CONTROL_7 = 0x29;  ///< R29h: power control 7
constexpr uint8_t FRAME_RATE_AND_COLOR_CONTROL = 0x2B;  ///< R2Bh: frame rate and color control
constexpr uint8_t GAMMA_CONTROL_1 = 0x30;  ///< R30h: gamma control 1
constexpr uint8_t GAMMA_CONTROL_2 = 0x31;  ///< R31h: gamma control 2
constexpr uint8_t GAMMA_CONTROL_3 = 0x32;  ///< R32h: gamma control 3
constexpr uint8_t GAMMA_CONTROL_4 = 0x35;  ///< R35h: gamma control 4
constexpr uint8_t GAMMA_CONTROL_5 = 0x36;  ///< R36h: gamma control 5
constexpr uint8_t GAMMA_CONTROL_6 = 0x37;  ///< R37h: gamma control 6
constexpr uint8_t GAMMA_CONTROL_7 = 0x38;  ///< R38h: gamma control 7
constexpr uint8_t GAMMA_CONTROL_8 = 0x39;  ///< R39h: gamma control 8
constexpr uint8_t GAMMA_CONTROL_9 = 0x3C;  ///< R3Ch: gamma control 9
constexpr uint8_t GAMMA_CONTROL_10 = 0x3D;  ///< R3Dh: gamma control 10
constexpr uint8_t WINDOW_H_START = 0x50;  ///< R50h: window horizontal start
constexpr uint8_t WINDOW_H_END = 0x51;  ///< R51h: window horizontal end
constexpr uint8_t WINDOW_V_START = 0x52;  ///< R52h: window vertical start
constexpr uint8_t WINDOW_V_END = 0x53;  ///< R53h: window vertical end
constexpr uint8_t GATE_SCAN_CONTROL = 0x60;  ///< R60h: gate scan control
constexpr uint8_t BASE_IMAGE_CONTROL = 0x61;  ///< R61h: base image control
constexpr uint8_t VERTICAL_SCROLL_CONTROL = 0x6A;  ///< R6Ah: vertical scroll control
constexpr uint8_t PARTIAL_IMAGE_1_POSITION = 0x80;  ///< R80h: partial image 1 position
constexpr uint8_t PARTIAL_IMAGE_1_START = 0x81;  ///< R81h: partial image 1 start
constexpr uint8_t PARTIAL_IMAGE_1_END = 0x82;  ///< R82h: partial image 1 end
constexpr uint8_t PARTIAL_IMAGE_2_POSITION = 0x83;  ///< R83h: partial image 2 position
constexpr uint8_t PARTIAL_IMAGE_2_START = 0x84;  ///< R84h: partial image 2 start
constexpr uint8_t PARTIAL_IMAGE_2_END = 0x85;  ///< R85h: partial image 2 end
constexpr uint8_t PANEL_INTERFACE_CONTROL_1 = 0x90;  ///< R90h: panel interface control 1
constexpr uint8_t PANEL_INTERFACE_CONTROL_2 = 0x92;  ///< R92h: panel interface control 2
constexpr uint8_t PANEL_INTERFACE_CONTROL_3 = 0x93;  ///< R93h: panel interface control 3
constexpr uint8_t PANEL_INTERFACE_CONTROL_4 = 0x95;  ///< R95h: panel interface control 4
constexpr uint8_t PANEL_INTERFACE_CONTROL_5 = 0x97;  ///< R97h: panel interface control 5
constexpr uint8_t PANEL_INTERFACE_CONTROL_6 = 0x98;  ///< R98h: panel interface control 6
constexpr uint8_t INTERNAL_TIMING = 0xE7;  ///< vendor timing register written first on the 0x9325
}  // namespace ili

/// SSD128x family (and the SSD2119-type 0x8999).
namespace ssd {
constexpr uint8_t LCD_DRIVE_AC_CONTROL = 0x02;  ///< R02h: LCD drive ac control
constexpr uint8_t POWER_CONTROL_1 = 0x03;  ///< R03h: power control 1
constexpr uint8_t COMPARE_REGISTER_1 = 0x05;  ///< R05h: compare register 1
constexpr uint8_t COMPARE_REGISTER_2 = 0x06;  ///< R06h: compare register 2
constexpr uint8_t FRAME_CYCLE_CONTROL = 0x0B;  ///< R0Bh: frame cycle control
constexpr uint8_t POWER_CONTROL_2 = 0x0C;  ///< R0Ch: power control 2
constexpr uint8_t POWER_CONTROL_3 = 0x0D;  ///< R0Dh: power control 3
constexpr uint8_t POWER_CONTROL_4 = 0x0E;  ///< R0Eh: power control 4
constexpr uint8_t GATE_SCAN_START = 0x0F;  ///< R0Fh: gate scan start
constexpr uint8_t SLEEP_MODE = 0x10;  ///< R10h: sleep mode
constexpr uint8_t ENTRY_MODE = 0x11;  ///< R11h: entry mode
constexpr uint8_t HORIZONTAL_PORCH = 0x16;  ///< R16h: horizontal porch
constexpr uint8_t VERTICAL_PORCH = 0x17;  ///< R17h: vertical porch
constexpr uint8_t POWER_CONTROL_5 = 0x1E;  ///< R1Eh: power control 5
constexpr uint8_t VENDOR_R20 = 0x20;  ///< undocumented analogue trim of the 0x8999 sequence
constexpr uint8_t RAM_WRITE_MASK_1 = 0x23;  ///< R23h: ram write mask 1
constexpr uint8_t RAM_WRITE_MASK_2 = 0x24;  ///< R24h: ram write mask 2
constexpr uint8_t FRAME_FREQUENCY = 0x25;  ///< R25h: frame frequency
constexpr uint8_t ANALOG_SETTING = 0x26;  ///< R26h: analog setting
constexpr uint8_t VENDOR_R27 = 0x27;  ///< R27h: vendor r27
constexpr uint8_t VCOM_OTP_1 = 0x28;  ///< R28h: vcom otp 1
constexpr uint8_t VENDOR_R2E = 0x2E;  ///< R2Eh: vendor r2e
constexpr uint8_t VENDOR_R2F = 0x2F;  ///< R2Fh: vendor r2f
constexpr uint8_t GAMMA_CONTROL_1 = 0x30;  ///< R30h: gamma control 1
constexpr uint8_t GAMMA_CONTROL_2 = 0x31;  ///< R31h: gamma control 2
constexpr uint8_t GAMMA_CONTROL_3 = 0x32;  ///< R32h: gamma control 3
constexpr uint8_t GAMMA_CONTROL_4 = 0x33;  ///< R33h: gamma control 4
constexpr uint8_t GAMMA_CONTROL_5 = 0x34;  ///< R34h: gamma control 5
constexpr uint8_t GAMMA_CONTROL_6 = 0x35;  ///< R35h: gamma control 6
constexpr uint8_t GAMMA_CONTROL_7 = 0x36;  ///< R36h: gamma control 7
constexpr uint8_t GAMMA_CONTROL_8 = 0x37;  ///< R37h: gamma control 8
constexpr uint8_t GAMMA_CONTROL_9 = 0x3A;  ///< R3Ah: gamma control 9
constexpr uint8_t GAMMA_CONTROL_10 = 0x3B;  ///< R3Bh: gamma control 10
constexpr uint8_t VERTICAL_SCROLL_CONTROL_1 = 0x41;  ///< R41h: vertical scroll control 1
constexpr uint8_t VERTICAL_SCROLL_CONTROL_2 = 0x42;  ///< R42h: vertical scroll control 2
constexpr uint8_t HORIZONTAL_RAM_ADDRESS = 0x44;  ///< end in bits 15-8, start in bits 7-0
constexpr uint8_t VERTICAL_RAM_START = 0x45;  ///< R45h: vertical ram start
constexpr uint8_t VERTICAL_RAM_END = 0x46;  ///< R46h: vertical ram end
constexpr uint8_t FIRST_WINDOW_START = 0x48;  ///< R48h: first window start
constexpr uint8_t FIRST_WINDOW_END = 0x49;  ///< R49h: first window end
constexpr uint8_t SECOND_WINDOW_START = 0x4A;  ///< R4Ah: second window start
constexpr uint8_t SECOND_WINDOW_END = 0x4B;  ///< R4Bh: second window end
constexpr uint8_t GDDRAM_X = 0x4E;  ///< R4Eh: gddram x
constexpr uint8_t GDDRAM_Y = 0x4F;  ///< R4Fh: gddram y
}  // namespace ssd

/// Command-set controllers of the MIPI DCS kind (ILI9341, ST7789V): 8-bit commands, their
/// parameters one byte a data write on D7-D0 (docs/controllers.md).
namespace dcs {
constexpr uint8_t NOP = 0x00;  ///< command 00h: nop
constexpr uint8_t SWRESET = 0x01;        ///< software reset: 5 ms before the next command
constexpr uint8_t RDDID = 0x04;          ///< read display ID: dummy, ID1, ID2, ID3
constexpr uint8_t SLPOUT = 0x11;         ///< sleep out: 120 ms after a reset, 5 ms before the next
constexpr uint8_t DISPON = 0x29;  ///< command 29h: dispon
constexpr uint8_t CASET = 0x2A;          ///< column address set: start, end (two bytes each)
constexpr uint8_t PASET = 0x2B;          ///< page address set: start, end
constexpr uint8_t RAMWR = 0x2C;          ///< memory write from (column start, page start)
constexpr uint8_t RAMRD = 0x2E;          ///< memory read: dummy first
constexpr uint8_t MADCTL = 0x36;         ///< memory access control
constexpr uint8_t COLMOD = 0x3A;         ///< interface pixel format
constexpr uint8_t RDID4 = 0xD3;          ///< ILI9341: dummy, 00h, 93h, 41h

// MADCTL bits.
constexpr uint8_t MADCTL_MY = 0x80;   ///< row address order
constexpr uint8_t MADCTL_MX = 0x40;   ///< column address order
constexpr uint8_t MADCTL_MV = 0x20;   ///< row/column exchange
constexpr uint8_t MADCTL_BGR = 0x08;  ///< colour order of the panel's filters
/// COLMOD: 16 bits a pixel on the MCU interface (RGB565).
constexpr uint8_t COLMOD_16BIT = 0x55;
}  // namespace dcs

}  // namespace reg
