// The emulator running a board's real image: emulated instructions per second of host
// time (plain code: delay_ms's loop, which on the LPC17xx reads SysTick every third
// instruction, and the count-down loop), and host time per peripheral access, under the
// per-block model (argument 0) and the per-instruction one (argument 1). These measure
// the emulator, not the board; the unicorn_* ones measure the engine under it alone, with
// callbacks that do nothing: the floor the emulator's hooks add to.
#include <benchmark/benchmark.h>

#include <unicorn/unicorn.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// ---- Unicorn's own floor: the same engine with callbacks that do nothing ----
// What the emulator cannot go under whatever its hooks do: a pass of `kPassStores`
// accesses through one base register, then the loop's count and branch.
constexpr std::uint32_t kCode = 0x0, kData = 0x10000, kPassStores = 8;

struct Engine {
    Engine() {
        uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc);
        uc_ctl_set_cpu_model(uc, UC_CPU_ARM_926);
    }
    ~Engine() { uc_close(uc); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    uc_engine* uc = nullptr;
    std::vector<std::uint8_t> code = std::vector<std::uint8_t>(0x1000), data = std::vector<std::uint8_t>(0x1000);
};

std::uint64_t ignore_read(uc_engine*, std::uint64_t, unsigned, void*) { return 0; }
void ignore_write(uc_engine*, std::uint64_t, unsigned, std::uint64_t, void*) {}
void ignore_access(uc_engine*, uc_mem_type, std::uint64_t, int, std::int64_t, void*) {}

// `pass` words of ARM code (ending in `subs r2, r2, #1; bne` back to the start, then a branch
// to itself) run `passes` times with r0 at the data page; the host nanoseconds of each access.
void run_passes(benchmark::State& state, Engine& e, const std::vector<std::uint32_t>& pass, std::uint32_t accesses) {
    std::vector<std::uint32_t> words = pass;
    words.push_back(0xE2522001u);  // subs r2, r2, #1
    // bne back to the first word: the offset counts words from the branch's own address + 8.
    words.push_back(0x1A000000u | (static_cast<std::uint32_t>(-static_cast<std::int32_t>(words.size()) - 2) & 0xFFFFFFu));
    words.push_back(0xEAFFFFFEu);  // b .
    std::memcpy(e.code.data(), words.data(), words.size() * 4);
    uc_mem_map_ptr(e.uc, kCode, e.code.size(), UC_PROT_READ | UC_PROT_EXEC, e.code.data());
    constexpr std::uint32_t kPasses = 100000;
    const std::uint32_t end = kCode + 4u * static_cast<std::uint32_t>(words.size() - 1);
    std::uint64_t done = 0;
    for (auto _ : state) {
        std::uint32_t r0 = kData, r2 = kPasses;
        uc_reg_write(e.uc, UC_ARM_REG_R0, &r0);
        uc_reg_write(e.uc, UC_ARM_REG_R2, &r2);
        if (uc_emu_start(e.uc, kCode, end, 0, 0) != UC_ERR_OK) state.SkipWithError("the loop faulted");
        done += std::uint64_t{kPasses} * accesses;
    }
    state.counters["ns_per_access"] =
        benchmark::Counter(double(done), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::vector<std::uint32_t> stores() {
    std::vector<std::uint32_t> w;
    for (std::uint32_t i = 0; i < kPassStores; ++i) w.push_back(0xE5801000u | (4u * i));  // str r1, [r0, #4i]
    return w;
}

// A store to a page the model answers (uc_mmio_map).
void unicorn_peripheral_store(benchmark::State& state) {
    Engine e;
    uc_mmio_map(e.uc, kData, 0x1000, ignore_read, nullptr, ignore_write, nullptr);
    run_passes(state, e, stores(), kPassStores);
}
BENCHMARK(unicorn_peripheral_store)->Unit(benchmark::kMillisecond);

// A store to memory (Unicorn 2.0.1 takes the code-invalidation path on every one).
void unicorn_sram_store(benchmark::State& state) {
    Engine e;
    uc_mem_map_ptr(e.uc, kData, 0x1000, UC_PROT_READ | UC_PROT_WRITE, e.data.data());
    run_passes(state, e, stores(), kPassStores);
}
BENCHMARK(unicorn_sram_store)->Unit(benchmark::kMillisecond);

// A load from a page the model answers, one a pass of three instructions, as the LPC17xx's
// delay_ms polls SysTick; with a block hook (argument 1) as the emulator has.
void unicorn_peripheral_load(benchmark::State& state) {
    Engine e;
    uc_mmio_map(e.uc, kData, 0x1000, ignore_read, nullptr, ignore_write, nullptr);
    uc_hook hook = 0;
    if (state.range(0) != 0) uc_hook_add(e.uc, &hook, UC_HOOK_BLOCK, reinterpret_cast<void*>(ignore_access), nullptr, 1, 0);
    run_passes(state, e, {0xE5901000u}, 1);  // ldr r1, [r0]
}
BENCHMARK(unicorn_peripheral_load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A load from memory, without and with (argument 1) a read hook on another range: any read
// hook sends every load down the slow path.
void unicorn_sram_load(benchmark::State& state) {
    Engine e;
    uc_mem_map_ptr(e.uc, kData, 0x1000, UC_PROT_READ | UC_PROT_WRITE, e.data.data());
    uc_hook hook = 0;
    if (state.range(0) != 0)
        uc_hook_add(e.uc, &hook, UC_HOOK_MEM_READ, reinterpret_cast<void*>(ignore_access), nullptr, 0x80000000u, 0x80000FFFu);
    run_passes(state, e, {0xE5901000u}, 1);  // ldr r1, [r0]
}
BENCHMARK(unicorn_sram_load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
