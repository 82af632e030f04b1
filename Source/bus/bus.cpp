// Bus transactions. Each step below is one pin change on the board; the order is the
// protocol and must not be rearranged.
#include "bus/bus.h"

extern "C" {

TFT32_RAMFUNC void wr_cmd(unsigned char c) { bus::write_index(c); }
TFT32_RAMFUNC void wr_dat(unsigned short c) { bus::write_word(c); }
TFT32_RAMFUNC void wr_dat_only(unsigned short c) { bus::write_data(c); }
TFT32_RAMFUNC void wr_reg(unsigned char reg, unsigned short val) { bus::write_register(reg, val); }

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

namespace bus {

TFT32_RAMFUNC void write_repeated(unsigned short value, unsigned long count) {
    if (count == 0) return;
    write_data(value);
    const port::SendRun run = port::send_run_begin();
    --count;
    // Eight writes a pass: the loop's own count and branch then cost little next to the
    // port stores.
    for (; count >= 8; count -= 8) {
        write_data_in_run(run, value);
        write_data_in_run(run, value);
        write_data_in_run(run, value);
        write_data_in_run(run, value);
        write_data_in_run(run, value);
        write_data_in_run(run, value);
        write_data_in_run(run, value);
        write_data_in_run(run, value);
    }
    for (; count != 0; --count) write_data_in_run(run, value);
}

TFT32_RAMFUNC void write_ascending(const unsigned short* pixels, unsigned long count) {
    if (count == 0) return;
    write_data(*pixels++);
    const port::SendRun run = port::send_run_begin();
    --count;
    for (; count >= 4; count -= 4, pixels += 4) {
        write_data_in_run(run, pixels[0]);
        write_data_in_run(run, pixels[1]);
        write_data_in_run(run, pixels[2]);
        write_data_in_run(run, pixels[3]);
    }
    for (; count != 0; --count) write_data_in_run(run, *pixels++);
}

TFT32_RAMFUNC void write_descending(const unsigned short* pixels, unsigned long count) {
    if (count == 0) return;
    const unsigned short* next = pixels + count;
    write_data(*--next);
    const port::SendRun run = port::send_run_begin();
    --count;
    for (; count >= 4; count -= 4, next -= 4) {
        write_data_in_run(run, next[-1]);
        write_data_in_run(run, next[-2]);
        write_data_in_run(run, next[-3]);
        write_data_in_run(run, next[-4]);
    }
    for (; count != 0; --count) write_data_in_run(run, *--next);
}

}  // namespace bus
