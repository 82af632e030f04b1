// The emulator running a board's real image: emulated instructions per second of host
// time (plain code: delay_ms's loop, which on the LPC17xx reads SysTick every third
// instruction, and the count-down loop), and host time per peripheral access, under the
// per-block model (argument 0) and the per-instruction one (argument 1). These measure
// the emulator, not the board.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "sim/board/boards.h"
#include "sim/emu/elf_image.h"
#include "sim/emu/emulator.h"

namespace {

const sim::emu::ElfImage& image() {
    static const sim::emu::ElfImage loaded = [] {
        std::string error;
        std::optional<sim::emu::ElfImage> i = sim::emu::ElfImage::load(TFT32_EMU_IMAGE, error);
        if (!i) throw std::runtime_error(error + " (build the images first: make images)");
        return std::move(*i);
    }();
    return loaded;
}

sim::Board board() {
    sim::Board b = sim::Board::sam7x;
    sim::parse_board(TFT32_EMU_BOARD, b);
    return b;
}

// Before the first delay or drawing call: the LPC17xx's timebase.
sim::emu::Outcome start_up(sim::emu::Emulator& emulator) {
    sim::emu::Outcome outcome = emulator.run_to("main");
    if (outcome.ok() && board() == sim::Board::lpc17xx) outcome = emulator.call("Delay_init", {});
    return outcome;
}

// A machine and the emulator on it.
struct Emulated {
    explicit Emulated(bool per_instruction, bool real_delays = false) : machine(board(), ili9325()) {
        sim::emu::Options options;
        options.per_instruction_model = per_instruction;
        options.real_delays = real_delays;
        options.instruction_limit = ~0ull;
        std::string error;
        emulator = sim::emu::Emulator::create(machine, image(), options, error);
        if (!emulator) throw std::runtime_error(error);
    }
    static sim::panel::ControllerChoice ili9325() {
        sim::panel::ControllerChoice choice;
        sim::panel::ControllerChoice::parse("9325", choice);
        return choice;
    }
    sim::Machine machine;
    std::unique_ptr<sim::emu::Emulator> emulator;
};

void check(benchmark::State& state, const sim::emu::Outcome& outcome) {
    if (!outcome.ok()) state.SkipWithError(outcome.message.c_str());
}

// Emulated instructions a second of `function`(`argument`), called again and again.
void plain_code(benchmark::State& state, bool real_delays, const char* function, std::uint32_t argument) {
    Emulated e(state.range(0) != 0, real_delays);
    check(state, start_up(*e.emulator));
    const std::uint64_t before = e.emulator->instructions();
    const std::uint64_t blocks = e.emulator->statistics().blocks_run;
    for (auto _ : state) check(state, e.emulator->call(function, {argument}));
    state.counters["instructions"] =
        benchmark::Counter(double(e.emulator->instructions() - before), benchmark::Counter::kIsRate);
    state.counters["blocks"] =
        benchmark::Counter(double(e.emulator->statistics().blocks_run - blocks), benchmark::Counter::kIsRate);
}

// Plain code: delay_ms(100)'s loop run for real.
void delay_loop(benchmark::State& state) { plain_code(state, true, "delay_ms", 100); }
BENCHMARK(delay_loop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Plain code at its worst for a per-block count: the bring-up's count-down loop (delay(1),
// 2^18 passes), a translated block of one or two instructions each.
void countdown_loop(benchmark::State& state) { plain_code(state, false, "delay", 1); }
BENCHMARK(countdown_loop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The clear loop: host time a peripheral access (the inverse of the rate shown).
void clear_loop(benchmark::State& state) {
    Emulated e(state.range(0) != 0);
    check(state, start_up(*e.emulator));
    check(state, e.emulator->call("LCD_Init", {}));
    const std::uint64_t before = e.emulator->statistics().peripheral_accesses;
    const std::uint64_t instructions = e.emulator->instructions();
    const std::uint64_t blocks = e.emulator->statistics().blocks_run;
    for (auto _ : state) check(state, e.emulator->call("LCD_Clear", {0x1234}));
    state.counters["blocks"] =
        benchmark::Counter(double(e.emulator->statistics().blocks_run - blocks), benchmark::Counter::kIsRate);
    const double accesses = double(e.emulator->statistics().peripheral_accesses - before);
    state.counters["accesses"] = benchmark::Counter(accesses, benchmark::Counter::kIsRate);
    state.counters["ns_per_access"] =
        benchmark::Counter(accesses, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["instructions"] =
        benchmark::Counter(double(e.emulator->instructions() - instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(clear_loop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole showcase, delays fast-forwarded.
void showcase(benchmark::State& state) {
    std::uint64_t instructions = 0;
    for (auto _ : state) {
        Emulated e(state.range(0) != 0);
        check(state, e.emulator->run_demo());
        instructions += e.emulator->instructions();
    }
    state.counters["instructions"] = benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(showcase)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
