// The drawing operations of a board's image, called one by one on the emulator after the
// start-up has run to main and the controller has been brought up: their CPU cycles per
// pixel against the floor the controller's write cycle sets, and their instructions.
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
    // No pixel can come faster than its strobes: one write cycle each.
    double floor_cycles_per_pixel(double write_cycle_cycles) const {
        return pixels ? write_cycle_cycles * double(write_strobes) / double(pixels) : 0.0;
    }
};

struct BenchReport {
    Board board = Board::sam7x;
    std::uint32_t core_clock_hz = 0;
    std::vector<BenchFigure> figures;  // every operation, measured or absent, in a fixed order
    // The emulated length of delay_ms(1000) with its loop run for real.
    std::optional<double> delay_1000_ms;
    std::string error;  // empty if every call ran
    // The controller's write cycle (100 ns) in CPU cycles.
    double write_cycle_cycles() const { return core_clock_hz * 100e-9; }
};

// An image to measure on, and how the report names it ("showcase", "tour").
struct BenchImage {
    std::string label;
    const ElfImage* image = nullptr;
};

// Each operation on the first of `images` that has its function, each image on a machine of
// its own (started, the controller brought up); delay_ms(1000) on the first image.
BenchReport run_bench(Board board, const std::vector<BenchImage>& images, panel::ControllerChoice controller);

// The reports as JSON (one object, its "boards" in the order given).
std::string bench_json(const std::vector<BenchReport>& reports);

}  // namespace sim::emu
