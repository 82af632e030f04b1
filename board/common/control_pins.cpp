// The four control pins of the bus, driven through the set and clear registers of the
// board's control port (board/<name>/control_port.h): one store per level change, and no
// other pin of the port moves.
#include "board/selected/board.h"
#include "board/selected/control_port.h"

namespace {

inline void control(uint32_t pin, int level) {
    if (level) {
        control_port::Set::write(pin);
    } else {
        control_port::Clear::write(pin);
    }
}

}  // namespace

extern "C" {

TFT32_RAMFUNC void lcd_pin_cs(int level) { control(PIN_CS, level); }
TFT32_RAMFUNC void lcd_pin_rs(int level) { control(PIN_RS, level); }
TFT32_RAMFUNC void lcd_pin_wr(int level) { control(PIN_WR, level); }
TFT32_RAMFUNC void lcd_pin_rd(int level) { control(PIN_RD, level); }

}  // extern "C"
