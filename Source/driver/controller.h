// Controller bring-up: identification, initialisation sequences, GRAM cursor and window,
// full-screen clear.
#pragma once

#include "bus/bus.h"
#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Identification code read from register 0x00 by LCD_Init.
extern unsigned short DeviceCode;

void LCD_Init(void);
void LCD_WindowMax(void);
void LCD_SetCursor(u8 Xpos, u16 Ypos);
void LCD_WriteRAM_Prepare(void);
void LCD_Clear(unsigned short color);

#ifdef __cplusplus
}

// Window blocks. The firmware's window bursts (grid text, bar graph, bitmaps) send each line
// along the vertical GRAM address, while the controllers are programmed to advance along X
// first. These helpers are the one mechanism that makes such bursts land as placed.
namespace window {

// Sets the GRAM window with register writes 0x50-0x53 (xs, xe, ys, ye, in this order). On
// the SSD128x controllers, which bound the address counter with R44h-R46h instead, the same
// window is written there too.
void set(u16 x_start, u16 x_end, u16 y_start, u16 y_end);

// Switches the entry mode to advance along Y first (AM = 1) for the burst that follows.
void vertical_first();
// Restores the entry mode the initialisation sequence programmed (AM = 0).
// Both write nothing on a controller the driver did not program.
void horizontal_first();

// The registers LCD_SetCursor writes (the fitted controller's GRAM address counter).
struct CursorRegisters {
    unsigned char x, y;
};
CursorRegisters cursor_registers();

// Sets the GRAM address of a block's first pixel (x: the line, y: the vertical address):
// the Ilitek address registers R20h/R21h with the full values; on the controllers that
// keep the address in R4Eh/R4Fh through LCD_SetCursor (whose X is 8 bits wide).
void set_address(unsigned int x, unsigned int y);

}  // namespace window
#endif
