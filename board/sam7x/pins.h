// AT91SAM7X board: which pins carry the display bus (the board header and the inline port
// operations both build on these).
#pragma once

// Data D0-D15 on PB0-PB15, control on PA26-PA29.
#define TFTLCD_DATAPORT_B 1
#define TFTLCD_CONTROLPORT_A 1
#define LCD_OFFSET 0
#define TFTLCD_DATA_MASK 0xFFFFu
#define TFTLCD_CS 26
#define TFTLCD_RS 27
#define TFTLCD_WR 28
#define TFTLCD_RD 29
#define PIN_CS (1u << TFTLCD_CS)
#define PIN_RS (1u << TFTLCD_RS)
#define PIN_WR (1u << TFTLCD_WR)
#define PIN_RD (1u << TFTLCD_RD)
#define DATA_GPIO_ID 3  // AT91C_ID_PIOB
