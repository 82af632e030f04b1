// The demo: start-up colour test and one pass of the showcase.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern char lcd_buf[100];

// Everything main does before the showcase: timebase, LCD_Init and the colour test.
void demo_startup(void);
// One pass of the showcase script, every scene followed by its pause.
void showcase_pass(void);

#ifdef __cplusplus
}
#endif
