// LPC17xx board: which pins carry the display bus (the board header and the inline port
// operations both build on these).
#pragma once

// Data in two 8-bit lanes of GPIO port 0: D8-D15 on P0.15-P0.22, D0-D7 on P0.4-P0.11.
#define TFTLCD_DATA_MSB_Nibble_Port_0 1
#define TFTLCD_DATA_LSB_Nibble_Port_0 1
#define LCD_MSB_Nibble_OFFSET 15
#define LCD_LSB_Nibble_OFFSET 4
#define LCD_MSB_Nibble_MASK 0x7F8000u
#define LCD_LSB_Nibble_MASK 0xFF0u
// Control on GPIO port 2.
#define TFTLCD_CONTROLPORT_2 1
#define TFTLCD_CS 8
#define TFTLCD_RS 9
#define TFTLCD_WR 10
#define TFTLCD_RD 11
#define TFTLCD_RST 13
#define PIN_CS (1u << TFTLCD_CS)
#define PIN_RS (1u << TFTLCD_RS)
#define PIN_WR (1u << TFTLCD_WR)
#define PIN_RD (1u << TFTLCD_RD)
#define PIN_RST (1u << TFTLCD_RST)
#define TFTLCD_CONTROL_MASK 0x2F00u
