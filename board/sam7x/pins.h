// AT91SAM7X board: which pins carry the display bus (the board header and the inline port
// operations both build on these). The assignment is the application's wiring header where
// it has one (TFT32_WIRING, a path, docs/wiring.md), else the board's own
// (board/sam7x/wiring_default.h).
#pragma once

#if defined(TFT32_WIRING)
#include TFT32_WIRING
#endif
#include "board/sam7x/wiring_default.h"
#include "board/common/wiring.h"

// The port code drives D0-D15 on sixteen consecutive bits of PIOB (one ODSR store a word)
// and the control pins on PIOA.
TFT32_WIRING_LANE_IN_PORT(TFT32_SAM7X_D0, 16, "PIOB");
TFT32_WIRING_PIN_IN_PORT(TFT32_SAM7X_CS, "PIOA");
TFT32_WIRING_PIN_IN_PORT(TFT32_SAM7X_RS, "PIOA");
TFT32_WIRING_PIN_IN_PORT(TFT32_SAM7X_WR, "PIOA");
TFT32_WIRING_PIN_IN_PORT(TFT32_SAM7X_RD, "PIOA");
TFT32_WIRING_DISTINCT(TFT32_SAM7X_CS, TFT32_SAM7X_RS);
TFT32_WIRING_DISTINCT(TFT32_SAM7X_CS, TFT32_SAM7X_WR);
TFT32_WIRING_DISTINCT(TFT32_SAM7X_CS, TFT32_SAM7X_RD);
TFT32_WIRING_DISTINCT(TFT32_SAM7X_RS, TFT32_SAM7X_WR);
TFT32_WIRING_DISTINCT(TFT32_SAM7X_RS, TFT32_SAM7X_RD);
TFT32_WIRING_DISTINCT(TFT32_SAM7X_WR, TFT32_SAM7X_RD);

// Data D0-D15 on PIOB, control on PIOA.
#define TFTLCD_DATAPORT_B 1
#define TFTLCD_CONTROLPORT_A 1
#define LCD_OFFSET TFT32_SAM7X_D0
#define TFTLCD_DATA_MASK 0xFFFFu
#define TFTLCD_CS TFT32_SAM7X_CS
#define TFTLCD_RS TFT32_SAM7X_RS
#define TFTLCD_WR TFT32_SAM7X_WR
#define TFTLCD_RD TFT32_SAM7X_RD
#define PIN_CS (1u << TFTLCD_CS)
#define PIN_RS (1u << TFTLCD_RS)
#define PIN_WR (1u << TFTLCD_WR)
#define PIN_RD (1u << TFTLCD_RD)
#define DATA_GPIO_ID 3  // AT91C_ID_PIOB
