// Build-time refusals of a wiring the port code cannot drive, each naming the pin: included
// by each board's pins.h after its wiring is complete.
#pragma once

#if defined(__cplusplus)
#define TFT32_WIRING_ASSERT(condition, message) static_assert(condition, message)
#else
#define TFT32_WIRING_ASSERT(condition, message) _Static_assert(condition, message)
#endif

// `pin` is a bit of a 32-bit port.
#define TFT32_WIRING_PIN_IN_PORT(pin, port) \
    TFT32_WIRING_ASSERT((pin) >= 0 && (pin) <= 31, "wiring: " #pin " is not a pin of " port " (0 to 31)")
// A lane of `lines` lines from `first` up fits in its 32-bit port.
#define TFT32_WIRING_LANE_IN_PORT(first, lines, port)                       \
    TFT32_WIRING_ASSERT((first) >= 0 && (first) + (lines) <= 32,            \
                        "wiring: the data lane from " #first " runs past the top of " port \
                        " (its " #lines " lines lie on consecutive bits of one port)")
// Two control pins are two pins.
#define TFT32_WIRING_DISTINCT(a, b) TFT32_WIRING_ASSERT((a) != (b), "wiring: " #a " and " #b " are the same pin")

// The image's pin assignment as absolute symbols of its ELF file (no byte of the image
// changes): the emulator wires its board model as the image drives the pins
// (sim/emu/image_wiring.h). `value` must be a plain number (or an expression of them).
#define TFT32_WIRING_TEXT_OF(value) #value
#define TFT32_WIRING_TEXT(value) TFT32_WIRING_TEXT_OF(value)
#define TFT32_WIRING_SYMBOL(name, value) ".globl " name "\n\t.set " name ", " TFT32_WIRING_TEXT(value) "\n\t"
