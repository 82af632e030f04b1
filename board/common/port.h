/// @file
/// What every board gives the firmware: data lines, control pins, bus set-up and timebase.
///
/// The bus transactions of Source/bus are written against these operations only, so the
/// firmware above them never knows which board it runs on. The data and control steps are
/// also inline (namespace port below, each board's "board/port_ops.h"): a pixel loop then
/// keeps its port addresses and masks in registers instead of calling one function a step.
#pragma once

// TFT32_RAMFUNC, written before a function's definition, runs that function from the
// board's fast RAM where the board has a reason to (the SAM7X: its flash needs a wait
// state); elsewhere it is empty. Each board defines it in its code_placement.h.
#include "board/code_placement.h"

#ifdef __cplusplus
extern "C" {
#endif

/// Makes the data lines outputs and drives them to `byte`; no strobe. Always returns 1.
unsigned char lcd_send(unsigned short byte);
/// Releases the data lines, pauses, samples them once.
unsigned short lcd_read(void);
/// The opening steps of LCD_Init: clocks, pin functions, directions, idle levels (and the
/// reset pulse where the board has a reset line).
void lcd_bus_setup(void);

/// @{
/// Control pins: non-zero drives the pin high, zero drives it low; no other pin changes.
void lcd_pin_cs(int level);
void lcd_pin_rs(int level);
void lcd_pin_wr(int level);
void lcd_pin_rd(int level);
/// @}

// Timebase common to both boards.
// The write-strobe pause: one no-op. On the PC the C library owns the name wait(), so the
// host build links the pause under another symbol and shows it only to firmware units.
#if !defined(TFT32_HOST)
/// The write-strobe pause: one no-op.
void wait(void);
#elif defined(TFT32_FIRMWARE_UNIT)
void wait(void) __asm__("tft32_wait");
#endif
void wait_delay(int count);    ///< counts `count` down to zero
void delay(int cnt);           ///< counts cnt << DELAY_2N down to zero
/// Waits `ms` milliseconds: SysTick on the LPC17xx (counted in microseconds in 32 bits, so
/// above 4,294,967 ms the wait wraps), a calibrated loop on the SAM7X (which waits one
/// millisecond for 0). On the emulator and the host build a wait of 100 ms or more also keeps
/// the screen as a scene.
void delay_ms(unsigned long ms);
/// Waits `us` microseconds (SysTick on the LPC17xx; a calibrated loop on the SAM7X, at least
/// one pass for 0).
void delay_us(unsigned long us);

/// Ends an application that has drawn all it will: loops forever in a place of its own
/// (the emulator ends a run there, a debugger shows where the application stopped).
[[noreturn]] void tft32_idle(void);
/// Keeps the screen as it is now as a scene named `name` (a NUL-terminated ASCII text; the
/// first 64 characters count) when the application runs on the emulator or the host build.
/// On the chip it does nothing: an empty function, which the emulator recognises by its
/// symbol. A scene is also kept at every pause of 100 ms or more and at the end of a run.
void tft32_snapshot(const char* name);

#ifdef __cplusplus
}
#endif

#define DELAY_2N 18  ///<the shift of delay(): each count is 2^18 passes of the count-down

#ifdef __cplusplus

// The board's inline steps: port::send (what lcd_send does), port::control_high and
// port::control_low (drive the given control pins of PIN_CS, PIN_RS, PIN_WR, PIN_RD),
// port::strobe_pause (what WR low needs between its two stores on this board) and
// port::strobe_recovery (what WR high needs after its store before anything else may come,
// another strobe of the same word included). And for a run of data words sent one after
// another with nothing else between them but control-pin steps: run =
// port::send_run_begin() after the run's first send (or run = port::send_opening_run(w),
// that first send itself), then port::send_in_run(run, w) for each further word (the low
// 16 bits of w on the data lines, with the fewest stores this board needs: the lines are
// outputs already, and every other pin of the port keeps its level), or
// port::write_strobe_then(run, w), the strobe of the word on the lines followed at once by
// the next word w (the board keeps WR high long enough whatever follows), and
// port::send_run_end(run) when the run is over, before any other step of the port. A
// board may also give port::write_point (and define TFT32_PORT_WRITE_POINT):
// bus::write_point's steps as one block of its own.
#include "board/port_ops.h"

namespace port {

/// Drives control pin `pin` (PIN_CS, PIN_RS, PIN_WR or PIN_RD) high for a non-zero level, else low.
[[gnu::always_inline]] inline void control(uint32_t pin, int level) {
    if (level) {
        control_high(pin);
    } else {
        control_low(pin);
    }
}

/// One write strobe: WR low, the board's pause, WR high, the board's recovery.
[[gnu::always_inline]] inline void write_strobe() {
    control_low(PIN_WR);
    strobe_pause();
    control_high(PIN_WR);
    strobe_recovery();
}

}  // namespace port

/// @{
/// The bus's control pins, driven high for a non-zero x and low for 0: chip select, register
/// select (low: index, high: data), write strobe, read strobe. Inline port steps in C++,
/// the lcd_pin_ functions in C.
#define LCD_CS(x) port::control(PIN_CS, (x))
#define LCD_RS(x) port::control(PIN_RS, (x))
#define LCD_WR(x) port::control(PIN_WR, (x))
#define LCD_RD(x) port::control(PIN_RD, (x))
/// @}

#else

#define LCD_CS(x) lcd_pin_cs(x)
#define LCD_RS(x) lcd_pin_rs(x)
#define LCD_WR(x) lcd_pin_wr(x)
#define LCD_RD(x) lcd_pin_rd(x)

#endif
