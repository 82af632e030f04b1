// The four control pins of the bus as functions, over the board's inline steps
// (board/<name>/port_ops.h): one store per level change, and no other pin of the port moves.
#include "board/common/port.h"

extern "C" {

TFT32_RAMFUNC void lcd_pin_cs(int level) { port::control(PIN_CS, level); }
TFT32_RAMFUNC void lcd_pin_rs(int level) { port::control(PIN_RS, level); }
TFT32_RAMFUNC void lcd_pin_wr(int level) { port::control(PIN_WR, level); }
TFT32_RAMFUNC void lcd_pin_rd(int level) { port::control(PIN_RD, level); }

}  // extern "C"
