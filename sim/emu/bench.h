// The drawing operations of a board's image, called one by one on the emulator after the
// start-up has run to main and the controller has been brought up: their CPU cycles per
// pixel against the floor the controller's timing sets in whole CPU cycles, and their
// instructions; the Unicode paragraph of examples/paragraph per glyph; the showcase's
// drawing time; the smallest margin of the bus timing over everything measured; and the
// targets these figures are held to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/emu/elf_image.h"
#include "sim/board/machine.h"

namespace sim::emu {

struct BenchFigure {
    std::string what;      // "LCD_Clear", "single pixel", "Persian line", ...
    std::string function;  // the image's function it calls
    bool present = false;  // false: no image given has the function (nothing measured)
    std::string image;     // the label of the image it was measured on
    std::uint64_t cycles = 0;         // estimated CPU cycles of the measured calls
    std::uint64_t instructions = 0;   // instructions they ran
    std::uint64_t pixels = 0;         // pixel strobes they made (GRAM data writes)
    std::uint64_t write_strobes = 0;  // every WR strobe: pixels, indexes and registers
    double cycles_per_pixel() const { return pixels ? double(cycles) / double(pixels) : 0.0; }
    double instructions_per_pixel() const { return pixels ? double(instructions) / double(pixels) : 0.0; }
    // No pixel can come faster than its strobes: one whole-cycle floor each.
    double floor_cycles_per_pixel(double strobe_floor_cycles) const {
        return pixels ? strobe_floor_cycles * double(write_strobes) / double(pixels) : 0.0;
    }
};

// examples/paragraph's text drawn through the Unicode path (unicode::draw_utf8), its glyphs
// told apart from its layout by the calls of the glyph drawing (persian::draw_glyph_rows_at).
struct ParagraphFigure {
    bool present = false;
    std::uint64_t cycles = 0;        // the whole call
    std::uint64_t glyph_cycles = 0;  // of them, inside the glyph drawing calls
    std::uint64_t glyphs = 0;        // glyph drawing calls
    std::uint64_t inked_glyphs = 0;  // of them, glyphs with ink (not a space)
    std::uint64_t characters = 0;    // code points of the text
    double cycles_per_inked_glyph() const { return inked_glyphs ? double(cycles) / double(inked_glyphs) : 0.0; }
    // Everything but the glyph drawing: decoding, shaping, the bidirectional algorithm,
    // measuring, line breaking and placing.
    double layout_cycles_per_character() const {
        return characters ? double(cycles - glyph_cycles) / double(characters) : 0.0;
    }
};

// One timing figure's shortest interval over every measured run, against its minimum.
struct TimingMargin {
    std::string figure;  // BusTiming::name
    std::uint64_t shortest_ps = 0, limit_ps = 0;
    double fraction() const { return limit_ps ? (double(shortest_ps) - double(limit_ps)) / double(limit_ps) : 0.0; }
};

// A figure and the bound it is held to (a benchmark, not a test).
struct BenchTarget {
    std::string figure;  // "LCD_Clear / floor", ...
    bool measured = false;
    double value = 0.0;
    double bound = 0.0;
    bool at_least = false;  // the bound is a minimum (a margin), not a maximum
    std::string unit;       // "x", "cycles", "ms", "%"
    bool met() const { return measured && (at_least ? value >= bound : value <= bound); }
};

struct BenchReport {
    Board board = Board::sam7x;
    std::uint32_t core_clock_hz = 0;
    std::vector<BenchFigure> figures;  // every operation, measured or absent, in a fixed order
    // The emulated length of delay_ms(1000) with its loop run for real.
    std::optional<double> delay_1000_ms;
    // The showcase's drawing time from its second scene on (the scenes' drawing_ns).
    std::optional<double> showcase_drawing_ms;
    ParagraphFigure paragraph;
    // Each timing figure's shortest interval over every call measured and the showcase run.
    std::vector<TimingMargin> margins;
    std::string error;  // empty if every call ran
    // The controller's write cycle (100 ns) in CPU cycles.
    double write_cycle_cycles() const { return core_clock_hz * 100e-9; }
    // The whole-cycle floor of one strobe: the larger of one write cycle and WR low plus WR
    // high, each rounded up to whole CPU cycles (a pin changes at a cycle's edge).
    unsigned strobe_floor_cycles() const;
    // The smallest of `margins`, if any was measured.
    std::optional<TimingMargin> smallest_margin() const;
    // The figure of the operation `what`, if measured.
    const BenchFigure* figure(const std::string& what) const;
};

// The targets of one board's figures, in a fixed order.
std::vector<BenchTarget> bench_targets(const BenchReport& report);

// An image to measure on, and how the report names it ("showcase", "tour").
struct BenchImage {
    std::string label;
    const ElfImage* image = nullptr;
};

// Each operation on the first of `images` that has its function, each image on a machine of
// its own (started, the controller brought up); delay_ms(1000) and the showcase's drawing
// time on the first image (its whole run); the paragraph on the image labelled "paragraph".
BenchReport run_bench(Board board, const std::vector<BenchImage>& images, panel::ControllerChoice controller);

// The reports as JSON (one object, its "boards" in the order given): every figure, the
// paragraph, the margins and the targets.
std::string bench_json(const std::vector<BenchReport>& reports);

// The targets of every board as a table: figure, then value and target per board.
std::string bench_target_table(const std::vector<BenchReport>& reports);

}  // namespace sim::emu
