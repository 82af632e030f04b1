/// @file
/// Controller bring-up: identification, initialisation sequences, GRAM cursor and window,
/// full-screen clear.
#pragma once

#include "bus/bus.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Identification code read from register 0x00 by LCD_Init.
extern unsigned short DeviceCode;

/// Brings the panel up: the board's bus set-up, the identification code read into DeviceCode
/// (register 0x00; when that names no controller the driver programs, the command-set
/// identification reads), then that controller's initialisation sequence (controller_table.h).
/// A controller the driver does not know is left unprogrammed. Call it once, before drawing.
void LCD_Init(void);
/// Sets the GRAM window back to the whole GRAM (X 0-239, Y 0-319).
void LCD_WindowMax(void);
/// Sets the GRAM address counter to controller point (Xpos, Ypos): screen (Ypos, 239 - Xpos).
/// Xpos is `u8` (0-239; 256 and above are cut to 8 bits when passed), Ypos 0-319. No clipping.
void LCD_SetCursor(u8 Xpos, u16 Ypos);
/// Selects the GRAM data register (index 0x22, or Memory Write on a command-set controller):
/// each data write that follows stores one pixel at the address counter and advances it.
void LCD_WriteRAM_Prepare(void);
/// Fills the whole GRAM with `color` in one burst of 76,800 writes, whatever the clip
/// rectangle (the one drawing call it does not cut); leaves the whole GRAM as the window.
void LCD_Clear(unsigned short color);

#ifdef __cplusplus
}

// The driver's operations go through the fitted controller's protocol (controller_table.h):
// on the register-indexed controllers each is the register writes below; on the command-set
// controllers (ILI9341, ST7789V) the window and the cursor are kept here and sent as the
// column and page address commands with the memory write (LCD_WriteRAM_Prepare) or read
// (window::read_start) that uses them, and the address order is the memory access control.

/// Window blocks. The firmware's window bursts (grid text, bar graph, bitmaps) send each line
/// along the vertical GRAM address, while the controllers are programmed to advance along X
/// first. These helpers are the one mechanism that makes such bursts land as placed.
namespace window {

/// Sets the GRAM window with register writes 0x50-0x53 (xs, xe, ys, ye, in this order). On
/// the SSD128x controllers, which bound the address counter with R44h-R46h instead, the same
/// window is written there too. On a command-set controller it is kept (with the cursor at
/// its first pixel) for the next memory access, and CS is raised as a register write would.
void set(u16 x_start, u16 x_end, u16 y_start, u16 y_end);

/// Opens a GRAM read at the cursor, CS already low: index 0x22, or on a command-set
/// controller the address commands and Memory Read. The first read that follows is a dummy.
void read_start();

/// Whether the fitted controller is a command-set one: its pixels have no address registers
/// to keep in a loop (CursorRegisters), and go through tftlcd_write_pixel.
bool addressed_by_commands();

/// A whole single-pixel write on a command-set controller: cursor (x, y), Memory Write, the
/// colour's low 16 bits, CS high. What tftlcd_write_pixel does there.
void write_pixel_by_command(unsigned int x, unsigned int y, unsigned int color);

/// On a command-set controller: reads the GRAM cell (x, y) into `color` and returns true
/// (Memory Read, the dummy, then the pixel's three bytes of the 18-bit read format taken back
/// to RGB565). Returns false at once on the other controllers.
bool read_pixel_by_command(unsigned int x, unsigned int y, unsigned short& color);

namespace detail {
/// A command-set controller's window and cursor as the firmware last set them, and whether
/// the address runs along Y first (vertical_first). In GRAM addresses, 16 bits each.
struct CommandFrame {
    u16 x_start, x_end, y_start, y_end, x, y;
    bool vertical;
};
extern CommandFrame command_frame;
}  // namespace detail

/// Switches the entry mode to advance along Y first (AM = 1) for the burst that follows.
void vertical_first();
/// Restores the entry mode the initialisation sequence programmed (AM = 0).
/// Both write nothing on a controller the driver did not program.
void horizontal_first();

/// The registers LCD_SetCursor writes (the fitted controller's GRAM address counter); on a
/// command-set controller both are controller::kNoCursorRegister (0), and pixel writes go
/// through write_pixel_by_command instead.
struct CursorRegisters {
    /// @{
    /// The register indices of the horizontal (x) and vertical (y) GRAM address.
    unsigned char x, y;
    /// @}
};

namespace detail {
/// The pair cursor_registers last found, with the DeviceCode it found it for, in one word:
/// the code in bits 16-31, the X register in bits 0-7, the Y register in bits 8-15. One load
/// then both checks the code and gives the pair.
extern unsigned long cursor_cache;
constexpr unsigned long cursor_cache_word(unsigned short code, CursorRegisters pair) {
    return static_cast<unsigned long>(code) << 16 | static_cast<unsigned long>(pair.y) << 8 | pair.x;
}
/// Looks the pair up in the controller table and caches it.
CursorRegisters look_up_cursor_registers();
}  // namespace detail

/// The pair as last looked up, if that was for the present DeviceCode: false if it must be
/// looked up again. DeviceCode is a global a caller may also set directly, so a cached pair
/// serves only while the code stays the one it was found for. Inline: a pixel write asks
/// every time, and one that finds no pair can go on elsewhere (a tail call) rather than
/// keep its arguments across a call.
[[gnu::always_inline]] inline bool cached_cursor_registers(CursorRegisters& pair) {
    const unsigned long cached = detail::cursor_cache;
    pair = {static_cast<unsigned char>(cached), static_cast<unsigned char>(cached >> 8)};
    return (cached >> 16) == DeviceCode;
}

/// The pair LCD_SetCursor writes for the fitted controller, looked up once per DeviceCode.
[[gnu::always_inline]] inline CursorRegisters cursor_registers() {
    CursorRegisters pair;
    if (!cached_cursor_registers(pair)) [[unlikely]]
        return detail::look_up_cursor_registers();
    return pair;
}

// The window, the address and the address order below are the logical screen's frame
// (driver/orientation.h): upright the GRAM's own; turned, each is mapped to the GRAM there.

/// Sets the GRAM address of a block's first pixel (x: the line, y: the vertical address):
/// the Ilitek address registers R20h/R21h with the full values; on the controllers that
/// keep the address in R4Eh/R4Fh through LCD_SetCursor (whose X is 8 bits wide).
void set_address(unsigned int x, unsigned int y);

/// What LCD_SetCursor(x, y) does, with the line x not cut to 8 bits once the logical screen is
/// turned (a portrait frame has lines 0-319); upright exactly LCD_SetCursor.
void set_cursor(unsigned int x, unsigned int y);

/// After the orientation changed (tftlcd_set_rotation): the whole window and the address
/// order of the new orientation sent to the fitted controller (nothing to one the driver did
/// not program), and the pixel writes' cached address registers dropped.
void apply_orientation();

}  // namespace window
#endif
