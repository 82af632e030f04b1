// Bus transactions. Each step below is one pin change on the board; the order is the
// protocol and must not be rearranged.
#include "bus/bus.h"

extern "C" {

TFT32_RAMFUNC void wr_cmd(unsigned char c) {
    LCD_RS(0);
    LCD_RD(1);
    lcd_send(c);  // an 8-bit index: D8-D15 go low
    LCD_WR(0);
    wait();
    LCD_WR(1);
}

TFT32_RAMFUNC void wr_dat(unsigned short c) {
    LCD_RS(1);
    LCD_RD(1);
    lcd_send(c);
    LCD_WR(0);
    wait();
    LCD_WR(1);
}

TFT32_RAMFUNC void wr_dat_only(unsigned short c) {
    lcd_send(c);
    LCD_WR(0);
    wait();
    LCD_WR(1);
}

TFT32_RAMFUNC void wr_reg(unsigned char reg, unsigned short val) {
    LCD_CS(0);
    wr_cmd(reg);
    wr_dat(val);
    LCD_CS(1);
}

unsigned short rd_dat(void) {
    LCD_RS(1);
    LCD_WR(1);
    LCD_RD(0);
    const unsigned short value = lcd_read();
    LCD_RD(1);
    return value;
}

unsigned short rd_reg(unsigned short reg) {
    LCD_CS(0);
    wr_cmd(static_cast<unsigned char>(reg & 0xFF));
    const unsigned short value = rd_dat();
    LCD_CS(1);
    return value;
}

TFT32_RAMFUNC void wr_dat_start(void) { LCD_RS(1); }
TFT32_RAMFUNC void wr_dat_stop(void) { LCD_CS(1); }

}  // extern "C"
