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

namespace {

// As many passes of `strobes` WR strobes as `count` holds; `count` keeps the rest.
template <unsigned int strobes>
[[gnu::always_inline]] inline void strobe_passes(unsigned long& count) {
    if (unsigned long passes = count / strobes; passes != 0) {
        count %= strobes;
        do {
#pragma GCC unroll 16
            for (unsigned int i = 0; i < strobes; ++i) port::write_strobe();
        } while (--passes != 0);
    }
}

// `count` strobes of the word on the data lines: every pixel is its strobe alone, sixteen a
// pass, the pass count tested at the end only, so that the loop's own count and branch cost
// little next to the port stores.
[[gnu::always_inline]] inline void strobes_again(unsigned long count) {
    strobe_passes<16>(count);
    for (; count != 0; --count) port::write_strobe();
}

// Pixels from a 4-byte aligned address as words of two: the one at the lower address in
// the low half (both boards are little-endian). The word type may alias the pixels' own.
using PixelPair = unsigned int __attribute__((may_alias));
[[gnu::always_inline]] inline const PixelPair* pairs_at(const unsigned short* p) {
    return static_cast<const PixelPair*>(__builtin_assume_aligned(p, 4));
}

// A pair's two pixels, low half first (ascending) or high half first (descending).
[[gnu::always_inline]] inline void write_pair_ascending(port::SendRun run, unsigned int pair) {
    port::write_strobe_then(run, pair);
    port::write_strobe_then(run, pair >> 16);
}
[[gnu::always_inline]] inline void write_pair_descending(port::SendRun run, unsigned int pair) {
    port::write_strobe_then(run, pair >> 16);
    port::write_strobe_then(run, pair);
}

[[gnu::always_inline]] inline bool pair_aligned(const unsigned short* p) {
    return (reinterpret_cast<unsigned long>(p) & 2u) == 0;
}

}  // namespace

TFT32_RAMFUNC void write_repeated(unsigned short value, unsigned long count) {
    if (count == 0) return;
    write_data(value);
    strobes_again(count - 1);
}

TFT32_RAMFUNC void write_again_repeated(unsigned long count) { strobes_again(count); }

// The pixel runs below take their pixels two at a time wherever a pair lies 4-byte aligned
// and eight at a time from one block load of four words: each word written is a pixel itself or a pair
// shifted down, as a run takes the low 16 bits. The first word opens the run (with the
// stores a lone word makes), a pair where the pointer allows, so that rows of an even
// width whose start is aligned go on aligned; every strobe after it brings the next word
// (port::write_strobe_then), and the last word's strobe ends the run.
TFT32_RAMFUNC void write_ascending(const unsigned short* pixels, unsigned long count) {
    if (count == 0) return;
    const bool pair_first = count >= 2 && pair_aligned(pixels);
    const unsigned int opening = pair_first ? *pairs_at(pixels) : *pixels;
    const port::SendRun run = port::send_opening_run(static_cast<unsigned short>(opening));
    if (pair_first) port::write_strobe_then(run, opening >> 16);
    pixels += pair_first ? 2 : 1;
    count -= pair_first ? 2 : 1;
    if (count != 0 && !pair_aligned(pixels)) {
        port::write_strobe_then(run, *pixels++);
        --count;
    }
    // The pass count is tested at the end only.
    if (unsigned long blocks = count / 8; blocks != 0) {
        count %= 8;
        do {
            // Four words loaded together (one LDM), each written as it comes.
            const PixelPair* words = pairs_at(pixels);
            const unsigned int p0 = words[0], p1 = words[1], p2 = words[2], p3 = words[3];
            write_pair_ascending(run, p0);
            write_pair_ascending(run, p1);
            write_pair_ascending(run, p2);
            write_pair_ascending(run, p3);
            pixels += 8;
        } while (--blocks != 0);
    }
    for (; count >= 2; count -= 2, pixels += 2) write_pair_ascending(run, *pairs_at(pixels));
    if (count != 0) port::write_strobe_then(run, *pixels);
    port::write_strobe();
    port::send_run_end(run);
}

TFT32_RAMFUNC void write_descending(const unsigned short* pixels, unsigned long count) {
    if (count == 0) return;
    const unsigned short* next = pixels + count;
    const bool pair_first = count >= 2 && pair_aligned(next);
    const unsigned int opening = pair_first ? *pairs_at(next - 2) : next[-1];
    const port::SendRun run = port::send_opening_run(static_cast<unsigned short>(pair_first ? opening >> 16 : opening));
    if (pair_first) port::write_strobe_then(run, opening);
    next -= pair_first ? 2 : 1;
    count -= pair_first ? 2 : 1;
    if (count != 0 && !pair_aligned(next)) {
        port::write_strobe_then(run, *--next);
        --count;
    }
    if (unsigned long blocks = count / 8; blocks != 0) {
        count %= 8;
        do {
            next -= 8;
            const PixelPair* words = pairs_at(next);
            const unsigned int p0 = words[0], p1 = words[1], p2 = words[2], p3 = words[3];
            write_pair_descending(run, p3);
            write_pair_descending(run, p2);
            write_pair_descending(run, p1);
            write_pair_descending(run, p0);
        } while (--blocks != 0);
    }
    for (; count >= 2; count -= 2) {
        next -= 2;
        write_pair_descending(run, *pairs_at(next));
    }
    if (count != 0) port::write_strobe_then(run, next[-1]);
    port::write_strobe();
    port::send_run_end(run);
}

}  // namespace bus
