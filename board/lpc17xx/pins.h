// LPC17xx board: which pins carry the display bus (the board header and the inline port
// operations both build on these). The assignment is the application's wiring header where
// it has one (TFT32_WIRING, a path, docs/wiring.md), else the board's own
// (board/lpc17xx/wiring_default.h).
#pragma once

#if defined(TFT32_WIRING)
#include TFT32_WIRING
#endif
#include "board/lpc17xx/wiring_default.h"
#include "board/common/wiring.h"

// The port code drives the data in two 8-bit lanes of GPIO port 0, each on eight
// consecutive bits, and the control pins and reset on port 2.
TFT32_WIRING_LANE_IN_PORT(TFT32_LPC17XX_D0, 8, "GPIO port 0");
TFT32_WIRING_LANE_IN_PORT(TFT32_LPC17XX_D8, 8, "GPIO port 0");
TFT32_WIRING_ASSERT(TFT32_LPC17XX_D0 + 8 <= TFT32_LPC17XX_D8 || TFT32_LPC17XX_D8 + 8 <= TFT32_LPC17XX_D0,
                    "wiring: the lanes from TFT32_LPC17XX_D0 and TFT32_LPC17XX_D8 share pins");
TFT32_WIRING_PIN_IN_PORT(TFT32_LPC17XX_CS, "GPIO port 2");
TFT32_WIRING_PIN_IN_PORT(TFT32_LPC17XX_RS, "GPIO port 2");
TFT32_WIRING_PIN_IN_PORT(TFT32_LPC17XX_WR, "GPIO port 2");
TFT32_WIRING_PIN_IN_PORT(TFT32_LPC17XX_RD, "GPIO port 2");
TFT32_WIRING_PIN_IN_PORT(TFT32_LPC17XX_RST, "GPIO port 2");
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_CS, TFT32_LPC17XX_RS);
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_CS, TFT32_LPC17XX_WR);
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_CS, TFT32_LPC17XX_RD);
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_CS, TFT32_LPC17XX_RST);
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_RS, TFT32_LPC17XX_WR);
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_RS, TFT32_LPC17XX_RD);
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_RS, TFT32_LPC17XX_RST);
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_WR, TFT32_LPC17XX_RD);
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_WR, TFT32_LPC17XX_RST);
TFT32_WIRING_DISTINCT(TFT32_LPC17XX_RD, TFT32_LPC17XX_RST);

// Data in two 8-bit lanes of GPIO port 0: D8-D15 from LCD_MSB_Nibble_OFFSET, D0-D7 from
// LCD_LSB_Nibble_OFFSET.
#define TFTLCD_DATA_MSB_Nibble_Port_0 1
#define TFTLCD_DATA_LSB_Nibble_Port_0 1
#define LCD_MSB_Nibble_OFFSET TFT32_LPC17XX_D8
#define LCD_LSB_Nibble_OFFSET TFT32_LPC17XX_D0
#define LCD_MSB_Nibble_MASK (0xFFu << LCD_MSB_Nibble_OFFSET)
#define LCD_LSB_Nibble_MASK (0xFFu << LCD_LSB_Nibble_OFFSET)
// Control on GPIO port 2.
#define TFTLCD_CONTROLPORT_2 1
#define TFTLCD_CS TFT32_LPC17XX_CS
#define TFTLCD_RS TFT32_LPC17XX_RS
#define TFTLCD_WR TFT32_LPC17XX_WR
#define TFTLCD_RD TFT32_LPC17XX_RD
#define TFTLCD_RST TFT32_LPC17XX_RST
#define PIN_CS (1u << TFTLCD_CS)
#define PIN_RS (1u << TFTLCD_RS)
#define PIN_WR (1u << TFTLCD_WR)
#define PIN_RD (1u << TFTLCD_RD)
#define PIN_RST (1u << TFTLCD_RST)
#define TFTLCD_CONTROL_MASK (PIN_CS | PIN_RS | PIN_WR | PIN_RD | PIN_RST)
