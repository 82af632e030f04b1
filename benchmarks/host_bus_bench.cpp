// The simulated board's own cost of a bus word, per board: the register writes of one data
// write (data lines set up, WR low, WR high) through the board wiring's quick path
// (Machine::write32) against the whole path (Mcu::write, the MCU model's virtual decode that
// tells the machine as a listener, every change handed to the panel's decoder at once).
// Host nanoseconds a word; the counter `writes` is register writes a second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "sim/board/machine.h"

namespace {

struct Registers {
    sim::Board board;
    std::uint32_t data_set, data_clear, control_set, control_clear, control_outputs, data_outputs;
    std::uint32_t cs, rs, wr, rd, rst, data_mask;
    std::uint32_t (*to_port)(std::uint16_t);
};

constexpr Registers kSam7x{sim::Board::sam7x, 0xFFFFF630u, 0xFFFFF634u, 0xFFFFF430u, 0xFFFFF434u, 0xFFFFF410u, 0xFFFFF610u,
                           1u << 26, 1u << 27, 1u << 28, 1u << 29, 0, 0xFFFFu,
                           [](std::uint16_t v) { return std::uint32_t{v}; }};
constexpr Registers kLpc{sim::Board::lpc17xx, 0x2009C018u, 0x2009C01Cu, 0x2009C058u, 0x2009C05Cu, 0x2009C040u, 0x2009C000u,
                         1u << 8, 1u << 9, 1u << 10, 1u << 11, 1u << 13, 0xFFu << 4 | 0xFFu << 15,
                         [](std::uint16_t v) { return (std::uint32_t{v} & 0xFFu) << 4 | (std::uint32_t{v} >> 8) << 15; }};

// Pixel words into GRAM, each a new value (the data lines move every word), `quick` or not.
void data_words(benchmark::State& state, const Registers& r, bool quick) {
    sim::panel::ControllerChoice ili;
    sim::panel::ControllerChoice::parse("9325", ili);
    sim::Machine machine(r.board, ili);
    if (!quick) machine.panel().set_data_changes_passed_over(false);
    const auto put = [&](std::uint32_t address, std::uint32_t value) {
        if (quick) {
            machine.write32(address, value);
        } else {
            (void)machine.mcu().write(address, 4, value);
        }
    };
    put(r.control_outputs, r.cs | r.rs | r.wr | r.rd | r.rst);
    put(r.control_set, r.cs | r.rs | r.wr | r.rd | r.rst);
    put(r.data_outputs, r.data_mask);
    put(r.control_clear, r.cs | r.rs);
    put(r.data_set, r.to_port(0x22));
    put(r.data_clear, r.to_port(static_cast<std::uint16_t>(~0x22)));
    put(r.control_clear, r.wr);
    put(r.control_set, r.wr | r.rs);
    std::uint16_t value = 0;
    for (auto _ : state) {
        value = static_cast<std::uint16_t>(value * 5 + 1);
        put(r.data_set, r.to_port(value));
        put(r.data_clear, r.to_port(static_cast<std::uint16_t>(~value)));
        put(r.control_clear, r.wr);
        put(r.control_set, r.wr);
    }
    state.counters["writes"] = benchmark::Counter(4.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (machine.panel().counters().pixel_writes < static_cast<std::uint64_t>(state.iterations())) {
        state.SkipWithError("the words did not reach the GRAM");
    }
}

void sam7x_quick(benchmark::State& state) { data_words(state, kSam7x, true); }
void sam7x_whole(benchmark::State& state) { data_words(state, kSam7x, false); }
void lpc17xx_quick(benchmark::State& state) { data_words(state, kLpc, true); }
void lpc17xx_whole(benchmark::State& state) { data_words(state, kLpc, false); }
BENCHMARK(sam7x_quick);
BENCHMARK(sam7x_whole);
BENCHMARK(lpc17xx_quick);
BENCHMARK(lpc17xx_whole);

}  // namespace

BENCHMARK_MAIN();
