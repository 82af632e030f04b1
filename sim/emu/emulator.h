// Runs a cross-compiled firmware image instruction by instruction on Unicorn, with the
// simulated MCU and panel of a sim::Machine on its memory-mapped peripherals.
//
// Memory as on the chip (emulated_board.h: the memory map, the stacks, the handlers, how
// delay_ms is skipped and when the demo is over, per board). The MCU models' regions are
// mapped in whole 4 KB pages. One more page, at
// kReturnTrap, holds nothing: a function called by call() returns there.
//
// Virtual time: cycles come per translated block from the cycle model (cycle_model.h),
// counted by a block hook. Unicorn 2.0.1 reports the start of the block as the PC inside
// memory callbacks, so a peripheral access is placed at its instruction from the block's
// decoded instructions and the registers at the access, and a condition's outcome from
// the flags at the block's edges (block_plan.h); a block where that cannot be shown
// exactly is watched by a code hook on its instructions alone. The machine's clock is
// brought up to date at each block and before each peripheral access, at the cycle the
// accessing instruction starts: the same figures as watching every instruction
// (Options::per_instruction_model), which a debugger does too.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/emu/bus_timing.h"
#include "sim/emu/elf_image.h"
#include "sim/board/machine.h"

namespace sim::emu {

struct Options {
    bool real_delays = false;  // run delay_ms's loops instead of fast-forwarding them
    int passes = 1;            // LPC17xx: showcase passes before the run stops
    // Limits, each ending a run with Outcome::Kind::limit: instructions since create(), and
    // wall-clock time of each run. The defaults hold a whole demo with real delays on this
    // kind of machine; tests set their own, near what they expect.
    std::uint64_t instruction_limit = 2'000'000'000ull;
    std::chrono::seconds wall_clock_limit{600};
    // Virtual time since reset after which a run ends with Outcome::Kind::ran_to_limit (0:
    // none): an application whose main loop never idles ends there, its last screen drawn.
    std::uint64_t virtual_time_limit_ms = 0;
    // Watch every instruction with a code hook: the reference the per-block model is held
    // to, several times slower.
    bool per_instruction_model = false;
};

// How the run was followed.
struct RunStatistics {
    std::uint64_t blocks_decoded = 0;     // translated blocks decoded (again, if their code changed)
    std::uint64_t blocks_watched = 0;     // of those, the ones watched instruction by instruction
    std::uint64_t unplaced_accesses = 0;  // peripheral accesses no instruction could be shown to make
    std::uint64_t peripheral_accesses = 0;
    std::uint64_t blocks_run = 0;         // translated blocks entered
};

struct Outcome {
    // stopped: the image ended its run (its idle loop, main returned, a symbol reached);
    // ran_to_limit: it was still running when a limit of the application's run (virtual
    // time, Emulator::end_run) ended it, the normal end of an endless main loop; limit: the
    // instruction or wall-clock limit, a run that went on far longer than it should.
    enum class Kind { stopped, fault, limit, ran_to_limit };
    Kind kind = Kind::stopped;
    std::string message;  // what happened, with PC and symbol
    bool ok() const { return kind == Kind::stopped; }
};

// Kinds of data watchpoint.
enum class WatchKind { write, read, access };

// Why a run under a debugger stopped.
struct DebugStop {
    // limit: one of the limits of Options was reached (the instructions, the wall clock).
    enum class Why { step, breakpoint, watchpoint, interrupted, end, fault, limit };
    Why why = Why::step;
    std::uint32_t data_address = 0;  // watchpoint: the first watched byte the access touched
    WatchKind watch = WatchKind::write;
    std::string message;             // end, fault, limit: what happened
};

struct StackUse {
    std::string name;  // "user", "IRQ", "SVC", "main"
    std::uint32_t start = 0, end = 0;
    std::uint32_t used = 0;  // bytes from the top down to the deepest word written
    std::uint32_t size() const { return end - start; }
};

class Emulator {
public:
    static constexpr std::uint32_t kReturnTrap = 0x0FF00000u;

    // Maps the memory, loads the image, paints the stacks and sets the CPU to its reset
    // state. Returns nullptr with a message naming the image if it does not fit this board:
    // a segment outside its memories or larger than them, or a symbol the run needs
    // missing (emulated_board.h: the delay function, the demo's end, the delay's globals).
    static std::unique_ptr<Emulator> create(Machine& machine, const ElfImage& image, const Options& options,
                                            std::string& error);
    ~Emulator();
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // From reset (or where the last run stopped) to the image's end: its idle function
    // (demo_idle, tft32_idle), main's return, or for the LPC17xx showcase the entry into
    // pass `passes + 1`. A branch to itself ends a run only inside an idle function;
    // anywhere else it is a hang (a fault). Each tft32_snapshot(name) the image calls is
    // reported to the machine (Machine::snapshot) with its name.
    Outcome run_demo();
    // Ends the run going on now, before the next instruction, with `kind` and `message` (from
    // an observer of the machine, e.g. at a limit on the scenes). No run going on: nothing.
    void end_run(Outcome::Kind kind, std::string message);
    // Runs on until the entry of the function `symbol`.
    Outcome run_to(const std::string& symbol);
    // Calls the function `symbol` with up to eight arguments (the first four in registers,
    // the rest on the stack) from the current state, on the current stack, and returns
    // when it returns.
    Outcome call(const std::string& symbol, std::initializer_list<std::uint32_t> args);
    // The same for the code at `address` (a Thumb address without its low bit).
    Outcome call_at(std::uint32_t address, std::initializer_list<std::uint32_t> args);

    std::uint64_t instructions() const;
    std::uint64_t cycles() const;
    RunStatistics statistics() const;
    std::uint32_t pc() const;
    // An address as the run's messages name it: the function or section of the image there,
    // an address in the flash's mirror by the flash address it shows.
    std::string describe(std::uint32_t address) const;
    std::optional<std::uint32_t> read_u32(std::uint32_t address) const;
    std::optional<std::uint32_t> read_symbol_u32(const std::string& symbol) const;
    bool write_u32(std::uint32_t address, std::uint32_t value);
    // Stack use measured against the paint applied at load.
    std::vector<StackUse> stack_usage() const;

    // ---- debugger access (the GDB server drives the run through these) ----
    // r0-r15, then CPSR (ARM7TDMI) or xPSR (Cortex-M3) at index 16.
    static constexpr int kDebugRegisters = 17;
    std::uint32_t debug_register(int index) const;
    bool set_debug_register(int index, std::uint32_t value);
    // Bytes as the CPU sees them: the memories as mapped, the peripherals through their
    // models (a read may have the register's side effects, as on the chip). Returns how
    // many bytes from the start could be accessed.
    std::size_t debug_read(std::uint32_t address, std::uint8_t* out, std::size_t length);
    std::size_t debug_write(std::uint32_t address, const std::uint8_t* bytes, std::size_t length);
    // A breakpoint stops before the instruction at `address` runs.
    void set_breakpoint(std::uint32_t address, bool on);
    // A watchpoint stops before the instruction that accesses [address, address + length)
    // completes, with the memory as it was. Memories only: false for peripherals.
    bool set_watchpoint(std::uint32_t address, std::uint32_t length, WatchKind kind, bool on);
    // One instruction (a delay_ms call being fast-forwarded counts as one).
    DebugStop debug_step();
    // Runs until a breakpoint, watchpoint, the demo's end or a fault;
    // `interrupt_requested` is asked every few thousand instructions.
    DebugStop debug_continue(const std::function<bool()>& interrupt_requested);

    // The timing check of every pin change (from create() on). An observer added to the
    // machine's on_bus after create() sees each change after the check.
    BusTiming& bus_timing();

    struct State;

private:
    explicit Emulator(std::unique_ptr<State> state);
    Outcome call_at(std::uint32_t address, std::initializer_list<std::uint32_t> args, const std::string& name);
    std::unique_ptr<State> state_;
};

}  // namespace sim::emu
