#include "sim/emu/emulator.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <variant>

#include "sim/emu/access_placement.h"
#include "sim/emu/block_plan.h"
#include "sim/emu/cycle_model.h"
#include "sim/emu/debug_session.h"
#include "sim/emu/delay_fast_forward.h"
#include "sim/emu/emulated_board.h"
#include "sim/emu/image_wiring.h"
#include "sim/emu/run_control.h"
#include "sim/emu/translated_blocks.h"

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer, in every sanitized program that links the emulator (tests run by any ctest
// call, tft32 emu by hand): one leak inside a library we do not build, narrowed to the one
// function that allocates it; our own code stays checked. Unicorn 2.0.1 (Debian libunicorn2):
// when a store hits a guest page that holds translated code, tb_invalidate_phys_page_fast
// builds a bitmap of the page's code (calloc) and keeps it with the page; uc_close does not
// free it. The SAM7X image runs code from SRAM (.ramfunc) on the pages of its stacks and
// data, so every run of it leaves one such bitmap.
extern "C" const char* __lsan_default_suppressions() { return "leak:tb_invalidate_phys_page_fast_arm\n"; }
#endif

namespace sim::emu {

namespace {

constexpr std::uint32_t kPage = 0x1000u;
constexpr std::uint32_t kNone = MemoryMap::kNone;
constexpr std::uint32_t kStackPaint = 0xC5A5C5A5u;

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

enum class Action : std::uint8_t {
    none,
    delay_ms,
    demo_idle,
    showcase_pass,
    stop_symbol,
    fault_handler,
    trap,
    snapshot,     // tft32_snapshot(name): the screen kept under the name in r0
    main_entry,   // main is called: where it returns to is watched
    main_return,  // main has returned: the application's run is over
    // Instructions the engine's CPU model runs otherwise than the board's core (found at decoding).
    coprocessor,
    wait_for_interrupt,
    wait_for_event,
    send_event,
};

// The longest snapshot name read from the image; a longer one is cut there.
constexpr std::size_t kSnapshotNameLimit = 64;

struct MmioPage {
    Emulator::State* state;
    std::uint32_t base;
};

void code_cb(uc_engine*, std::uint64_t address, std::uint32_t, void* user);

}  // namespace

static_assert(TranslatedBlock::kNoAddress == kNone && BlockRun::kNoAddress == kNone &&
              DebugSession::kNoAddress == kNone);

// The run loop: the engine, its hooks and the virtual time, deciding with the units it holds
// (docs/architecture.md, "The emulator's pieces").
struct Emulator::State {
    State(Machine& m, const ElfImage& i, const Options& o)
        : machine(m), image(i), options(o), board(emulated_board(m.board())), map(board.memory), core(board.core),
          timing(m.clock().hz(), BusTimingLimits::for_controller(m.panel().controller())) {}
    ~State() {
        if (uc) uc_close(uc);
    }

    Machine& machine;
    const ElfImage& image;
    Options options;
    const EmulatedBoard& board;
    const MemoryMap& map;
    Core core;
    uc_engine* uc = nullptr;

    std::vector<std::uint8_t> flash, ram, extra_ram, trap_page;
    std::vector<std::unique_ptr<MmioPage>> mmio_pages;
    AddressRanges peripheral_ranges;  // the pages mapped to the MCU model: any access there reaches it

    // The blocks decoded so far, and the run of the one running now.
    BlockCache blocks;
    BlockRun run;
    unsigned blocks_wait_states = 0;
    const unsigned peripheral_access_extra = data_access_extra(core, Region::peripheral, MemoryTiming{});
    unsigned flash_access_cycles = 1;  // LPC17xx, as the flash timing was at the last block's start
    bool wait_states_may_change = true;  // a peripheral write may have set the flash timing
    std::uint32_t fall_through = kNone;  // where the last block, run to its end, falls through to
    FlashAccelerator accelerator;         // LPC17xx
    std::uint64_t instructions = 0;
    std::uint64_t blocks_run = 0;
    // Watching: every instruction (the per-instruction model, or a debugger), or the code
    // hooks of single blocks, by their ranges; a block newly watched is translated again
    // before it runs, which the run loop does when `retranslate` is set.
    bool watch_all = false;
    uc_hook watch_all_hook = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> watched_ranges;  // [first, last] byte
    bool retranslate = false;
    RunStatistics statistics;

    // Addresses with an action, one flag per half-word of flash, then of SRAM (where the
    // start-up may have copied code).
    std::vector<std::uint8_t> special;
    std::unordered_map<std::uint32_t, Action> actions;
    std::uint32_t stop_address = kNone;
    std::uint32_t skip_once = kNone;
    bool in_call = false;  // inside call(): the return trap is its normal end
    bool event_register = false;  // Cortex-M3: set by SEV, consumed by WFE
    // Blocks in SRAM decoded, each time their code changed. Unicorn 2.0.1 frees no
    // translation of code that was rewritten until its translation buffer (about 1 GB) is
    // full, and then touches all of it: code that keeps rewriting itself is stopped well
    // before that, at a host memory cost measured in the engine's tests. The images copy
    // their SRAM code once (a few hundred blocks).
    static constexpr std::uint64_t kSramTranslationBudget = 25'000;
    std::uint64_t sram_blocks_decoded = 0;
    int showcase_entries = 0;
    bool stop_after_showcase = false;
    bool stop_at_idle = false;

    RunControl control{options, machine.clock().hz()};

    BusTiming timing;
    std::vector<StackUse> stacks;
    std::unique_ptr<DebugSession> debugger;  // made when a debugger first asks
    Observers<const panel::BusPins&, std::uint64_t>::Subscription timing_check;  // last: ends first

    // ---- set-up, in the order create() takes the steps ----
    bool open_engine(std::string& error);
    bool map_memory(std::string& error);
    bool map_peripherals(std::string& error);
    bool load(std::string& error);
    bool check_symbols(std::string& error);
    // The LPC17xx showcase repeats for ever: it ends after its passes. Any other image (the
    // SAM7X showcase, an application) ends in its idle loop.
    bool ends_after_showcase_passes() const {
        return board.demo_end == DemoEnd::showcase_passes && image.find(board.showcase_symbol) != nullptr;
    }
    void paint_stacks();
    void watch_symbols();
    void watch_vectors();
    bool install_hooks(std::string& error);
    bool reset(std::string& error);

    std::uint32_t flash_word(std::uint32_t index) const {
        std::uint32_t word = 0;
        std::memcpy(&word, &flash[index * 4u], 4);
        return word;
    }

    // ---- virtual time ----
    // `completed`: the block ran to its end and the block at `next` begins (`flags`: those it
    // left, if its plan needs them). Otherwise it ran up to `executed`.
    void commit_block(bool completed = false, std::uint32_t flags = 0, std::uint32_t next = kNone) {
        fall_through = kNone;
        if (!run.block) return;
        std::uint32_t n = std::min(run.executed, run.block->instructions());
        if (completed) {
            n = run.block->instructions();
            fall_through = run.address + run.block->cost.size;
            if (!run.block->watched) {
                judge_exit_conditions(n, flags);
                const std::uint32_t branch = run.block->plan.branch_by_destination;
                if (branch != BlockPlan::kNoBranch && next == fall_through) {
                    const BlockCost& c = run.block->cost;
                    run.start_cycle -= c.cycles_before[branch + 1] - c.cycles_before[branch] - c.cycles_if_skipped[branch];
                }
            }
            // A conditional branch that ended the block was charged as taken.
            if (next == fall_through) run.start_cycle -= run.block->cost.untaken_saving;
        }
        instructions += n;
        machine.clock().advance_to(run.start_cycle + (completed ? run.block->total_cycles : run.block->cost.cycles_before[n]));
        run.block = nullptr;
        run.executed = 0;
    }

    // The clock at the instruction running now (`executed` - 1).
    void sync_clock() {
        if (!run.block || run.executed == 0) return;
        const std::uint32_t i = std::min(run.executed - 1, run.block->instructions());
        machine.clock().advance_to(run.start_cycle + run.block->cost.cycles_before[i]);
    }

    std::uint32_t flags_now() const { return reg(core == Core::cortex_m3 ? UC_ARM_REG_XPSR : UC_ARM_REG_CPSR); }

    unsigned fetch_wait_states(std::uint32_t address) const {
        const bool in_flash = in(address, map.flash_base, map.flash_size) ||
                              (map.flash_mirror != kNone && in(address, map.flash_mirror, map.flash_size));
        return in_flash ? machine.mcu().flash_wait_states() : 0u;
    }

    static bool in(std::uint32_t address, std::uint32_t base, std::uint32_t size) {
        return address >= base && address - base < size;
    }

    // A word of the flash (at either of its addresses), which the image cannot change.
    std::optional<std::uint32_t> flash_literal(std::uint32_t address) const {
        const std::uint32_t a = canonical(address);
        if (!in(a, map.flash_base, map.flash_size) || map.flash_base + map.flash_size - a < 4) return std::nullopt;
        std::uint32_t word = 0;
        std::memcpy(&word, &flash[a - map.flash_base], 4);
        return word;
    }

    const std::uint8_t* ram_bytes(std::uint32_t address, std::uint32_t size) const {
        if (in(address, map.ram_base, map.ram_size) && size <= map.ram_base + map.ram_size - address)
            return &ram[address - map.ram_base];
        if (map.extra_ram_size != 0 && in(address, map.extra_ram_base, map.extra_ram_size) &&
            size <= map.extra_ram_base + map.extra_ram_size - address)
            return &extra_ram[address - map.extra_ram_base];
        return nullptr;
    }

    // The block at `address` that follows `previous` (which may be null): the one that
    // followed it last time, if no block has been forgotten since, or else block_at's.
    TranslatedBlock& next_block(TranslatedBlock* previous, std::uint32_t address, std::uint32_t size) {
        if (blocks.links_to(previous, address) && !wait_states_may_change)
            if (TranslatedBlock* known = BlockCache::successor(*previous, size)) return *known;
        const std::uint64_t before = blocks.generation();
        TranslatedBlock& found = block_at(address, size);
        if (previous && blocks.generation() == before) blocks.link(*previous, found, address);
        return found;
    }

    // The block at `address` as decoded, decoding it (again, if its bytes in SRAM changed).
    // (The block hook's own path is kept short: what it seldom needs is out of line.)
    TranslatedBlock& block_at(std::uint32_t address, std::uint32_t size) {
        if (wait_states_may_change) read_flash_timing();
        if (TranslatedBlock* recent = blocks.recent(address, size)) return *recent;
        return find_block(address, size);
    }

    [[gnu::noinline]] void read_flash_timing() {
        wait_states_may_change = false;
        const unsigned flash_ws = machine.mcu().flash_wait_states();
        if (flash_ws != blocks_wait_states) {
            blocks.forget_all();  // the flash timing changed: every flash block costs anew
            blocks_wait_states = flash_ws;
        }
        if (core == Core::cortex_m3) flash_access_cycles = lpc_flash_access_cycles();
    }

    [[gnu::noinline]] TranslatedBlock& find_block(std::uint32_t address, std::uint32_t size) {
        const std::uint8_t* in_ram = ram_bytes(address, size);
        if (TranslatedBlock* known = blocks.recent_in_ram(address, size, in_ram)) return *known;
        if (TranslatedBlock* known = blocks.find(address, size, in_ram)) return *known;
        std::vector<std::uint8_t> code(size);
        if (size != 0 && uc_mem_read(uc, address, code.data(), size) != UC_ERR_OK) code.assign(size, 0);
        mark_core_instructions(address, code);
        const BlockSite site{core,
                             address,
                             MemoryTiming{fetch_wait_states(address)},
                             in_ram != nullptr,
                             core == Core::cortex_m3 && in(address, map.flash_base, map.flash_size),
                             [this](std::uint32_t at) { return flash_literal(at); },
                             &peripheral_ranges};
        const auto must_watch = [&](const BlockPlan& plan) {
            return watch_all || has_action(address, plan) || overlaps_watched(address, size);
        };
        TranslatedBlock& stored = blocks.store(address, decode_block(site, std::move(code), must_watch));
        ++statistics.blocks_decoded;
        if (in_ram != nullptr && ++sram_blocks_decoded > kSramTranslationBudget && !control.stopped())
            stop(Outcome::Kind::fault,
                 "the program has rewritten its code in SRAM more than " + std::to_string(kSramTranslationBudget) +
                     " times (last at " + describe(address) +
                     "): Unicorn keeps every version it translated until its translation buffer is full, so "
                     "the run stops here to keep the emulator's memory bounded");
        if (stored.watched) ++statistics.blocks_watched;
        return stored;
    }

    // Unicorn has no ARM7TDMI: it runs the SAM7X image on an ARM926, which has coprocessor 15
    // (and its wait-for-interrupt). The ARM7TDMI has no coprocessor, and a coprocessor
    // instruction no coprocessor accepts takes the undefined-instruction exception (ARM7TDMI
    // Technical Reference Manual, the coprocessor interface). On the Cortex-M3 Unicorn
    // refuses WFE and ends the run on WFI without a word; the ARMv7-M Architecture Reference
    // Manual has WFI wait for an interrupt and WFE for an event (SEV, an exception), or
    // complete at once when SEV set the event register before. Such instructions get an
    // action of their own, so their block is watched.
    void mark_core_instructions(std::uint32_t address, const std::vector<std::uint8_t>& code) {
        if (core == Core::arm7tdmi) {
            for (std::size_t i = 0; i + 4 <= code.size(); i += 4) {
                const std::uint32_t w = code[i] | code[i + 1] << 8 | code[i + 2] << 16 | std::uint32_t{code[i + 3]} << 24;
                const bool coprocessor = (w >> 28) != 0xFu && (((w >> 24) & 0xFu) == 0xEu || ((w >> 25) & 7u) == 6u);
                if (coprocessor) mark(address + static_cast<std::uint32_t>(i), Action::coprocessor);
            }
            return;
        }
        for (std::size_t i = 0; i + 2 <= code.size();) {
            const std::uint32_t h = code[i] | code[i + 1] << 8;
            const bool wide = (h >> 11) >= 0x1Du;
            std::uint32_t hint = h;  // the 16-bit hint, or the wide hint's own encoding
            if (wide && i + 4 <= code.size()) {
                const std::uint32_t h2 = code[i + 2] | code[i + 3] << 8;
                hint = h == 0xF3AFu && (h2 & 0xFF00u) == 0x8000u ? 0xBF00u | (h2 & 0xFFu) << 4 : 0;
            }
            const std::uint32_t at = address + static_cast<std::uint32_t>(i);
            if (hint == 0xBF30u) mark(at, Action::wait_for_interrupt);
            if (hint == 0xBF20u) mark(at, Action::wait_for_event);
            if (hint == 0xBF40u) mark(at, Action::send_event);
            i += wide ? 4 : 2;
        }
    }

    // A Thumb instruction's size, from its first half-word.
    std::uint32_t instruction_size(std::uint32_t address) const {
        std::uint16_t h = 0;
        uc_mem_read(uc, address, &h, 2);
        return (h >> 11) >= 0x1Du ? 4u : 2u;
    }

    // A new action at `address`: the blocks holding it, at either of its addresses, are
    // decoded and translated anew.
    void forget_blocks_at(std::uint32_t address) {
        const std::uint32_t a = canonical(address);
        std::vector<std::uint32_t> seen_at{a};
        if (map.flash_mirror != kNone && in(a, map.flash_base, map.flash_size))
            seen_at.push_back(a - map.flash_base + map.flash_mirror);
        for (const std::uint32_t at : seen_at) {
            blocks.forget_containing(at);
            uc_ctl_remove_cache(uc, at, std::uint64_t{at} + 4u);
        }
    }

    // ---- placement of peripheral accesses (access_placement.h) ----
    // What the placement reads of the CPU, and the watch an access it cannot place asks for.
    struct PlacementCpu {
        State& s;
        std::uint32_t register_value(int index) const { return s.reg(arm_register(index)); }
        std::uint32_t flags() const { return s.flags_now(); }
        void unplaced_access() const {
            ++s.statistics.unplaced_accesses;
            s.watch_block(s.run.address, s.run.block->cost.size);
        }
    };
    bool place_peripheral_access(std::uint32_t address, unsigned size, bool load) {
        PlacementCpu cpu{*this};
        return run.place_peripheral_access(core, cpu, address, size, load);
    }
    bool place_access(std::uint32_t address, unsigned size, bool load, bool peripheral) {
        PlacementCpu cpu{*this};
        return run.place_access(core, cpu, address, size, load, peripheral);
    }
    void charge_condition(std::uint32_t i, std::uint32_t flags) { run.charge_condition(core, i, flags); }
    void judge_exit_conditions(std::uint32_t end, std::uint32_t flags) { run.judge_exit_conditions(core, end, flags); }

    bool has_action(std::uint32_t address, const BlockPlan& plan) const {
        for (const InstructionEffects& e : plan.effects)
            if (action_at(address + e.offset) != Action::none) return true;
        return plan.effects.empty() && action_at(address) != Action::none;
    }

    bool overlaps_watched(std::uint32_t address, std::uint32_t size) const {
        const std::uint32_t last = address + std::max(size, 1u) - 1u;
        for (const auto& [first, end] : watched_ranges)
            if (address <= end && first <= last) return true;
        return false;
    }

    bool covered_by_watch(std::uint32_t address, std::uint32_t size) const {
        const std::uint32_t last = address + std::max(size, 1u) - 1u;
        for (const auto& [first, end] : watched_ranges)
            if (first <= address && last <= end) return true;
        return false;
    }

    // A code hook on the block, which Unicorn translated without one: its translation is
    // dropped and the run goes on from the block's start, translating it anew.
    bool watch_block(std::uint32_t address, std::uint32_t size) {
        const std::uint32_t last = address + std::max(size, 1u) - 1u;
        uc_hook hook = 0;
        if (uc_hook_add(uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(code_cb), this, address, last) !=
            UC_ERR_OK) {
            fault("cannot watch the block at " + hex(address));
            return false;
        }
        watched_ranges.emplace_back(address, last);
        uc_ctl_remove_cache(uc, address, std::uint64_t{last} + 1u);
        return true;
    }

    void on_block(std::uint32_t address, std::uint32_t size) {
        TranslatedBlock* const previous = run.block;
        if (previous) {
            // The last block ran to its end: a run that stops inside one commits it there.
            // (Unicorn calls no code hook for a Thumb instruction whose IT condition fails,
            // so a watched block may end on one that was never seen.)
            const TranslatedBlock& last = *previous;
            if (last.plain_end || last.exits_listed) {
                // commit_block's sums, made once at decoding.
                instructions += last.count;
                fall_through = run.address + last.size;
                std::uint64_t end = run.start_cycle + last.total_cycles;
                if (address == fall_through) end -= last.fall_through_saving;
                if (!last.plain_end) {
                    const std::uint32_t flags = flags_now();
                    for (std::uint32_t k = 0; k < last.exit_count; ++k) {
                        const TranslatedBlock::ExitCondition& e = last.exits[k];
                        if (e.index >= run.exit_conditions_from && !condition_passed(e.condition, flags)) end -= e.saving;
                    }
                }
                machine.clock().advance_to(end);
                run.block = nullptr;
                run.executed = 0;
            } else {
                commit_block(true, flags_now(), address);
            }
        }
        TranslatedBlock& next = next_block(previous, address, size);
        if (next.watched && !next.hooked && !watch_all && !(next.hooked = covered_by_watch(address, size))) {
            start_watching(address, size);
            return;
        }
        const bool sequential = address == fall_through;
        fall_through = kNone;
        if (control.over_instruction_limit(instructions)) {
            stop_at_instruction_limit(address);
            return;
        }
        if (control.over_virtual_time(machine.clock().cycles())) {
            stop_at_virtual_time_limit(address);
            return;
        }
        // The wall clock, looked at every 65,536 blocks (a few milliseconds).
        if ((++blocks_run & 0xFFFFu) == 0 && past_deadline(address)) return;
        run.begin(next, address, machine.clock().cycles());
        if (next.lpc_flash) run.start_cycle += accelerator.fetch(address, size, sequential, flash_access_cycles);
        if (!next.plain_start) start_block(next, address);
    }

    // What a block's start needs beyond the clock: the flags, the conditions judged from
    // them, an endless loop.
    [[gnu::noinline]] void start_block(const TranslatedBlock& next, std::uint32_t address) {
        run.entry_flags = !next.watched && next.plan.needs_entry_flags ? flags_now() : 0u;
        if (!next.watched)
            for (const std::uint16_t i : next.plan.entry_conditions) charge_condition(i, run.entry_flags);
        if (next.cost.endless) on_endless_loop(address);
    }

    // Nothing of the block at `address` has run: the run stops before it and starts it
    // again, watched.
    [[gnu::noinline]] void start_watching(std::uint32_t address, std::uint32_t size) {
        if (watch_block(address, size)) {
            retranslate = true;
            uc_emu_stop(uc);
        }
    }

    [[gnu::noinline, gnu::cold]] void stop_at_instruction_limit(std::uint32_t address) {
        stop(Outcome::Kind::limit, control.instruction_limit_message(instructions, describe(address)));
    }

    [[gnu::noinline, gnu::cold]] void stop_at_virtual_time_limit(std::uint32_t address) {
        stop(Outcome::Kind::ran_to_limit, control.virtual_time_message(describe(address)));
    }

    [[gnu::noinline]] bool past_deadline(std::uint32_t address) {
        if (!control.past_deadline(RunControl::Clock::now())) return false;
        stop(Outcome::Kind::limit, control.deadline_message(describe(address)));
        return true;
    }

    static int arm_register(int index) {
        static constexpr int kRegisters[16] = {UC_ARM_REG_R0,  UC_ARM_REG_R1,  UC_ARM_REG_R2,  UC_ARM_REG_R3,
                                               UC_ARM_REG_R4,  UC_ARM_REG_R5,  UC_ARM_REG_R6,  UC_ARM_REG_R7,
                                               UC_ARM_REG_R8,  UC_ARM_REG_R9,  UC_ARM_REG_R10, UC_ARM_REG_R11,
                                               UC_ARM_REG_R12, UC_ARM_REG_SP,  UC_ARM_REG_LR,  UC_ARM_REG_PC};
        return kRegisters[index & 0xF];
    }

    // A branch to itself: the end of the demo inside the image's idle function, a hang
    // anywhere else.
    void on_endless_loop(std::uint32_t address) {
        const std::uint32_t a = canonical(address);
        // A debugger's breakpoint on the loop stops before it, with the state there to see.
        if (debugger && (debugger->has_breakpoint(address) || debugger->has_breakpoint(a))) return;
        // The start-up's loop after main: main has returned (its code hook would say so, but
        // the loop is met at the block's start).
        if (action_at(a) == Action::main_return && (stop_at_idle || stop_after_showcase)) {
            stop(Outcome::Kind::stopped, "main returned (to " + describe(a) + ")");
            return;
        }
        bool in_idle = false;
        for (const char* name : board.idle_symbols) {
            const Symbol* idle = image.find(name);
            in_idle = in_idle || (idle && a >= idle->address && a - idle->address < std::max<std::uint32_t>(idle->size, 1u));
        }
        if (in_idle && stop_at_idle) {
            stop(Outcome::Kind::stopped, "reached the idle loop at " + describe(address));
        } else if (in_idle) {
            stop(Outcome::Kind::fault, "the image idles at " + describe(address));
        } else {
            stop(Outcome::Kind::fault, "the image hangs in an endless loop at " + describe(address) +
                                           " (only an idle function's loop ends a run)");
        }
    }

    // A watched ARM instruction whose condition fails costs one fetch only.
    void skip_if_condition_fails() {
        if (!run.block || run.executed == 0 || run.executed > run.block->instructions()) return;
        const std::uint32_t i = run.executed - 1;
        if (run.block->cost.condition[i] >= 0xE) return;
        charge_condition(i, reg(UC_ARM_REG_CPSR));
    }

    unsigned lpc_flash_access_cycles() const {
        return machine.mcu().flash_access_cycles();
    }

    // A data read of the flash (on the SAM7X through either of its addresses).
    void on_flash_read(std::uint32_t address) {
        if (!run.block) return;
        if (core == Core::arm7tdmi) {
            const MemoryTiming timing{machine.mcu().flash_wait_states()};
            run.start_cycle += data_access_extra(core, Region::flash, timing);
        } else {
            run.start_cycle += accelerator.data_read(address, lpc_flash_access_cycles());
        }
    }

    void charge_peripheral_access() {
        if (run.block) run.start_cycle += peripheral_access_extra;
    }

    // Every instruction watched from now on: the blocks decoded so far are decoded, and
    // translated, anew.
    bool start_watching_all() {
        if (uc_hook_add(uc, &watch_all_hook, UC_HOOK_CODE, reinterpret_cast<void*>(code_cb), this, 1, 0) != UC_ERR_OK)
            return false;
        watch_all = true;
        blocks.forget_all();
        retranslate_all();
        return true;
    }

    // Every block translated so far is translated again when next reached (hooks added since
    // are then checked). Unicorn 2.0.1's uc_ctl_flush_tlb would do it in one call, but it
    // touches the whole translation buffer, about 1 GB of host memory and up to 2 s of
    // system time, even when nothing was translated yet: the translations are dropped per
    // memory instead, which costs what those pages hold.
    void retranslate_all() {
        if (statistics.blocks_decoded == 0) return;  // nothing translated yet
        for (const auto& [base, size] : {std::pair{map.flash_base, map.flash_size},
                                         std::pair{map.flash_mirror, map.flash_mirror != kNone ? map.flash_size : 0u},
                                         std::pair{map.ram_base, map.ram_size},
                                         std::pair{map.extra_ram_base, map.extra_ram_size}}) {
            if (size == 0) continue;
            // The range as 64-bit values: uc_ctl takes them through varargs.
            uc_ctl_remove_cache(uc, std::uint64_t{base}, std::uint64_t{base} + size);
        }
    }

    // ---- special addresses ----
    std::uint32_t canonical(std::uint32_t address) const {
        if (map.flash_mirror != kNone && in(address, map.flash_mirror, map.flash_size))
            return address - map.flash_mirror + map.flash_base;
        return address;
    }
    // An address for a message, by what the image holds there: one in the flash's mirror
    // (the SAM7X runs from 0 after reset) by the flash address it shows.
    std::string describe(std::uint32_t address) const {
        const std::uint32_t flash_address = canonical(address);
        if (flash_address == address) return image.describe(address);
        char mirror[48];
        std::snprintf(mirror, sizeof mirror, " (run from the flash's mirror at 0x%08X)", address);
        return image.describe(flash_address) + mirror;
    }

    // The flag of a canonical address in `special`, if it lies in flash or SRAM.
    std::optional<std::size_t> special_index(std::uint32_t a) const {
        if (in(a, map.flash_base, map.flash_size)) return (a - map.flash_base) >> 1;
        if (in(a, map.ram_base, map.ram_size)) return (map.flash_size >> 1) + ((a - map.ram_base) >> 1);
        return std::nullopt;
    }

    void mark(std::uint32_t address, Action action) {
        address = canonical(address);
        if (address != kReturnTrap) {
            const std::optional<std::size_t> flag = special_index(address);
            if (!flag) return;
            special[*flag] = 1;
        }
        actions[address] = action;
    }

    Action action_at(std::uint32_t address) const {
        const std::uint32_t a = canonical(address);
        if (a == kReturnTrap) return Action::trap;
        const std::optional<std::size_t> flag = special_index(a);
        if (!flag || !special[*flag]) return Action::none;
        const auto it = actions.find(a);
        return it == actions.end() ? Action::none : it->second;
    }

    void on_code(std::uint32_t address) {
        if (run.block && !run.block->watched) return;  // an unwatched block next to a watched range
        run.pc = address;
        // By position, not by count: Unicorn skips the hook of a Thumb instruction whose IT
        // condition fails, which the cycle model counts as run.
        if (run.block) {
            const std::uint32_t index = run.instruction_index(core, address);
            if (run.executed == index + 1) return;  // a second hook over the same range
            run.executed = index + 1;
        } else {
            ++run.executed;
        }
        if (debugger && debug_instruction(address)) return;
        if (core == Core::arm7tdmi) skip_if_condition_fails();
        if (address == skip_once) {
            skip_once = kNone;
            return;
        }
        skip_once = kNone;
        const Action action = action_at(address);
        if (action == Action::none) return;
        const std::uint32_t a = canonical(address);
        switch (action) {
            case Action::delay_ms: delay_ms(); break;
            case Action::demo_idle:
                if (stop_at_idle) stop_here(Outcome::Kind::stopped, "reached the idle loop at " + describe(a));
                break;
            case Action::snapshot: machine.snapshot(guest_string(reg(UC_ARM_REG_R0), kSnapshotNameLimit)); break;
            case Action::main_entry: watch_return_of_main(); break;
            case Action::main_return:
                if (stop_at_idle || stop_after_showcase)
                    stop_here(Outcome::Kind::stopped, "main returned (to " + describe(a) + ")");
                break;
            case Action::showcase_pass:
                ++showcase_entries;
                if (stop_after_showcase && showcase_entries > options.passes)
                    stop_here(Outcome::Kind::stopped, "showcase pass " + std::to_string(showcase_entries) + " begins");
                break;
            case Action::trap:
                // The trap is where call() has the called function return; reached by any
                // other way it is a stray jump (a corrupted return address or function pointer).
                if (in_call)
                    stop_here(Outcome::Kind::stopped, "returned");
                else
                    stop_here(Outcome::Kind::fault, "jumped to " + hex(kReturnTrap) +
                                                        ", the emulator's own return address, outside any call (lr " +
                                                        hex(reg(UC_ARM_REG_LR)) + ")");
                break;
            case Action::coprocessor:
                stop_here(Outcome::Kind::fault, "coprocessor instruction " + hex(read_u32(address).value_or(0)) + " at " +
                                                    describe(address) +
                                                    ": the ARM7TDMI has no coprocessor, so it takes the "
                                                    "undefined-instruction exception");
                break;
            case Action::wait_for_interrupt:
                stop_here(Outcome::Kind::fault, "the core waits for an interrupt (WFI) at " + describe(address) +
                                                    " and would sleep for ever: no interrupt can come (the emulator "
                                                    "raises none)");
                break;
            case Action::wait_for_event:
                if (event_register) {
                    // Completes at once, consuming the event.
                    event_register = false;
                    commit_block();
                    const std::uint32_t next = (address + instruction_size(address)) | 1u;
                    uc_reg_write(uc, UC_ARM_REG_PC, &next);
                    run.start_cycle = machine.clock().cycles();
                } else {
                    stop_here(Outcome::Kind::fault, "the core waits for an event (WFE) at " + describe(address) +
                                                        " and would sleep for ever: no event can come (no SEV before "
                                                        "it, and the emulator raises no exception)");
                }
                break;
            case Action::send_event: event_register = true; break;
            case Action::fault_handler: {
                const Symbol* s = image.containing(a);
                stop_here(Outcome::Kind::fault, "exception taken: the CPU entered " +
                                                    (s ? s->name : std::string("an exception vector")) + " at " +
                                                    hex(address) + exception_detail());
                break;
            }
            default: break;
        }
        if (!control.stopped() && a == stop_address) stop_here(Outcome::Kind::stopped, "reached " + describe(a));
    }

    // Where main returns to, from its entry's link register, ends a run of the image there.
    void watch_return_of_main() {
        const std::uint32_t to = reg(UC_ARM_REG_LR) & ~1u;
        if (action_at(to) != Action::none) return;
        mark(to, Action::main_return);
        forget_blocks_at(to);
    }

    // The NUL-terminated text at `address` in the image's memory, up to `limit` bytes; a
    // byte outside printable ASCII is shown as '?', an unreadable byte ends the text.
    std::string guest_string(std::uint32_t address, std::size_t limit) const {
        std::string text;
        for (std::size_t i = 0; i < limit && address != 0; ++i) {
            std::uint8_t byte = 0;
            if (uc_mem_read(uc, std::uint64_t{address} + i, &byte, 1) != UC_ERR_OK || byte == 0) break;
            text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '?';
        }
        return text;
    }

    std::string exception_detail() {
        // ARM: the link register of the exception mode points past the faulting instruction.
        std::uint32_t lr = 0;
        uc_reg_read(uc, UC_ARM_REG_LR, &lr);
        return " (LR " + describe(lr) + ")";
    }

    // Stops before the instruction at the PC; a later run resumes there.
    void stop_here(Outcome::Kind kind, std::string message) {
        if (run.executed > 0) --run.executed;
        skip_once = run.pc;
        stop(kind, std::move(message));
    }

    void stop(Outcome::Kind kind, std::string message) {
        if (control.stop(kind, std::move(message))) uc_emu_stop(uc);
    }

    void fault(const std::string& what) { stop(Outcome::Kind::fault, what + " at PC " + describe(run.pc)); }

    std::uint32_t reg(int id) const {
        std::uint32_t value = 0;
        uc_reg_read(uc, id, &value);
        return value;
    }

    // The delay function's entry: report the pause, then either let the loop run or leave as
    // it would (emulated_board.h says how for each board).
    void delay_ms() {
        const std::uint32_t argument = reg(UC_ARM_REG_R0);
        machine.pause(argument);
        // An observer of the pause ended the run (a limit on the scenes): it stops before the
        // call, as at any other action. (A PC written after the engine was told to stop
        // would have it go on.)
        if (control.stopped()) {
            if (run.executed > 0) --run.executed;
            skip_once = run.pc;
            return;
        }
        if (options.real_delays) return;
        if (run.executed > 0) --run.executed;  // the entry instruction does not run
        commit_block();
        const GuestWords memory{[this](std::uint32_t a) { return read_u32(a); },
                                [this](std::uint32_t a, std::uint32_t v) { write_u32(a, v); }};
        const std::optional<std::string> refused =
            board.delay.kind == DelayFastForward::Kind::counted_globals
                ? skip_counted_globals(machine, board.delay, image, memory, argument)
                : skip_systick_wraps(machine, board.delay, argument * board.delay.wraps_per_ms);
        if (refused) {
            fault(*refused);
            return;
        }
        const std::uint32_t lr = reg(UC_ARM_REG_LR);
        const std::uint32_t target = core == Core::cortex_m3 ? (lr | 1u) : lr;
        uc_reg_write(uc, UC_ARM_REG_PC, &target);
        run.start_cycle = machine.clock().cycles();
    }

    std::optional<std::uint32_t> read_symbol(const std::string& name) const {
        const std::optional<std::uint32_t> address = image.address_of(name);
        if (!address) return std::nullopt;
        return read_u32(*address);
    }

    std::optional<std::uint32_t> read_u32(std::uint32_t address) const {
        std::uint32_t value = 0;
        if (uc_mem_read(uc, address, &value, 4) != UC_ERR_OK) return std::nullopt;
        return value;
    }

    void write_u32(std::uint32_t address, std::uint32_t value) { uc_mem_write(uc, address, &value, 4); }

    // ---- peripherals ----
    std::uint64_t mmio_read(std::uint32_t address, unsigned size) {
        ++statistics.peripheral_accesses;
        place_peripheral_access(address, size, true);
        sync_clock();
        std::uint32_t value = 0;
        if (machine.read(address, size, value) != mcu::Access::ok) {
            fault(std::to_string(size * 8) + "-bit read of unknown peripheral register " + hex(address));
            return 0;
        }
        if (in(address, map.data_sample_address, map.data_sample_size)) timing.on_data_sample(machine.clock().cycles());
        charge_peripheral_access();
        return value;
    }

    void mmio_write(std::uint32_t address, unsigned size, std::uint32_t value) {
        wait_states_may_change = true;
        ++statistics.peripheral_accesses;
        place_peripheral_access(address, size, false);
        sync_clock();
        timing.set_pc(run.pc);
        if (machine.write(address, size, value) != mcu::Access::ok)
            fault(std::to_string(size * 8) + "-bit write of " + hex(value) + " to unknown peripheral register " +
                  hex(address));
        charge_peripheral_access();
    }

    // ---- running ----
    Outcome resume() {
        control.begin(RunControl::Clock::now());
        uc_err err = UC_ERR_OK;
        do {
            retranslate = false;
            err = uc_emu_start(uc, pc_for_start(), 0xFFFFFFFFull, 0, 0);
        } while (retranslate && !control.stopped() && err == UC_ERR_OK);
        commit_block();
        // The engine returned with nothing to end the run: that is a fault.
        if (!control.stopped())
            control.stop(Outcome::Kind::fault, err == UC_ERR_OK ? "the run ended at " + describe(run.pc)
                                                                : std::string(uc_strerror(err)) + " at PC " +
                                                                      describe(run.pc));
        return control.outcome();
    }

    std::uint32_t pc_for_start() const {
        // After a stop, the PC register holds where to go on. Unicorn takes the Thumb
        // state from the low bit of the start address, even on the M-class core; the
        // ARM7TDMI may have stopped in Thumb code (CPSR T).
        constexpr std::uint32_t kCpsrThumb = 1u << 5;
        const bool thumb = core == Core::cortex_m3 || (reg(UC_ARM_REG_CPSR) & kCpsrThumb) != 0;
        return reg(UC_ARM_REG_PC) | (thumb ? 1u : 0u);
    }

    // What ends a run of the demo, as Emulator::run_demo has it, for a run under the debugger.
    void arm_demo_end() {
        stop_after_showcase = ends_after_showcase_passes();
        stop_at_idle = !stop_after_showcase;
        stop_address = kNone;
    }

    // ---- debugger (debug_session.h) ----
    // Before each instruction while a debugger is attached: true if the run stops here.
    bool debug_instruction(std::uint32_t address) {
        if (const std::optional<DebugStop::Why> why = debugger->before_instruction(address, canonical(address)))
            return debug_stop_before(*why);
        return false;
    }

    // Stops before the instruction at the PC, which has not run (nor its action).
    bool debug_stop_before(DebugStop::Why why) {
        if (run.executed > 0) --run.executed;
        debugger->stop_at(run.pc, DebugStop{why, 0, WatchKind::write, {}});
        stop(Outcome::Kind::stopped, "stopped for the debugger at " + describe(run.pc));
        return true;
    }

    // A memory access inside a watched range: the instruction stops unfinished (Unicorn
    // leaves its registers as before it), and what it wrote of the watched bytes is undone.
    void on_watched_access(bool write, std::uint32_t address, unsigned size) {
        DebugSession& d = *debugger;
        const DebugSession::Watch* hit =
            d.on_access(write, address, size, [&]() -> std::optional<std::vector<std::uint8_t>> {
                std::vector<std::uint8_t> old(size);
                if (uc_mem_read(uc, address, old.data(), size) != UC_ERR_OK) return std::nullopt;
                return old;
            });
        if (!hit || d.stopped()) return;  // stopped: a later access of the same instruction
        if (run.executed > 0) --run.executed;
        skip_once = run.pc;  // the instruction's action, if any, has run already
        d.stop_at(run.pc, DebugStop{DebugStop::Why::watchpoint, std::max(address, hit->address), hit->kind, {}});
        stop(Outcome::Kind::stopped, "watchpoint at " + describe(run.pc));
    }

    DebugStop debug_run(bool step, const std::function<bool()>* interrupt_requested) {
        if (!debugger) debugger = std::make_unique<DebugSession>();
        if (!watch_all && !start_watching_all()) {
            DebugStop failed;
            failed.why = DebugStop::Why::fault;
            failed.message = "cannot install the emulator's code hook";
            return failed;
        }
        DebugSession& d = *debugger;
        d.begin_run(step, interrupt_requested);
        arm_demo_end();
        const Outcome result = resume();
        stop_at_idle = stop_after_showcase = false;
        for (const auto& [address, bytes] : d.end_run()) uc_mem_write(uc, address, bytes.data(), bytes.size());
        if (d.stopped()) return d.stop();
        DebugStop end;
        end.why = result.kind == Outcome::Kind::stopped || result.kind == Outcome::Kind::ran_to_limit
                      ? DebugStop::Why::end
                  : result.kind == Outcome::Kind::limit ? DebugStop::Why::limit
                                                        : DebugStop::Why::fault;
        end.message = result.message;
        return end;
    }

    // The memories the image sees (not the peripherals, not the return trap).
    bool in_memory(std::uint32_t address) const {
        return in(address, map.flash_base, map.flash_size) ||
               (map.flash_mirror != kNone && in(address, map.flash_mirror, map.flash_size)) ||
               in(address, map.ram_base, map.ram_size) ||
               (map.extra_ram_size != 0 && in(address, map.extra_ram_base, map.extra_ram_size));
    }

    bool in_peripheral(std::uint32_t address) const {
        for (int i = 0; i < machine.mcu().region_count(); ++i) {
            const mcu::Mcu::Region r = machine.mcu().region(i);
            if (in(address, r.base, r.size)) return true;
        }
        return false;
    }
};

namespace {

std::uint64_t mmio_read_cb(uc_engine*, std::uint64_t offset, unsigned size, void* user) {
    auto* page = static_cast<MmioPage*>(user);
    return page->state->mmio_read(page->base + static_cast<std::uint32_t>(offset), size);
}

void mmio_write_cb(uc_engine*, std::uint64_t offset, unsigned size, std::uint64_t value, void* user) {
    auto* page = static_cast<MmioPage*>(user);
    page->state->mmio_write(page->base + static_cast<std::uint32_t>(offset), size, static_cast<std::uint32_t>(value));
}

void block_cb(uc_engine*, std::uint64_t address, std::uint32_t size, void* user) {
    static_cast<Emulator::State*>(user)->on_block(static_cast<std::uint32_t>(address), size);
}

void flash_read_cb(uc_engine*, uc_mem_type, std::uint64_t address, int, std::int64_t, void* user) {
    static_cast<Emulator::State*>(user)->on_flash_read(static_cast<std::uint32_t>(address));
}

void code_cb(uc_engine*, std::uint64_t address, std::uint32_t, void* user) {
    static_cast<Emulator::State*>(user)->on_code(static_cast<std::uint32_t>(address));
}

bool invalid_cb(uc_engine*, uc_mem_type type, std::uint64_t address, int size, std::int64_t value, void* user) {
    auto* s = static_cast<Emulator::State*>(user);
    const char* what = "access";
    switch (type) {
        case UC_MEM_READ_UNMAPPED: what = "read of unmapped memory"; break;
        case UC_MEM_WRITE_UNMAPPED: what = "write to unmapped memory"; break;
        case UC_MEM_FETCH_UNMAPPED: what = "instruction fetch from unmapped memory"; break;
        case UC_MEM_WRITE_PROT: what = "write to read-only memory"; break;
        case UC_MEM_READ_PROT: what = "read of unreadable memory"; break;
        case UC_MEM_FETCH_PROT: what = "instruction fetch from non-executable memory"; break;
        default: break;
    }
    std::string message = std::string(what) + " at " + hex(static_cast<std::uint32_t>(address)) + " (" +
                          std::to_string(size * 8) + "-bit";
    if (type == UC_MEM_WRITE_UNMAPPED || type == UC_MEM_WRITE_PROT)
        message += ", value " + hex(static_cast<std::uint32_t>(value));
    message += ")";
    if (type == UC_MEM_FETCH_UNMAPPED || type == UC_MEM_FETCH_PROT) {
        s->run.place_block_end();
        s->stop(Outcome::Kind::fault, message + ", coming from " + s->describe(s->run.pc));
    } else {
        const bool load = type == UC_MEM_READ_UNMAPPED || type == UC_MEM_READ_PROT;
        s->place_access(static_cast<std::uint32_t>(address), static_cast<unsigned>(size), load, false);
        s->fault(message);
    }
    return false;
}

void watch_cb(uc_engine*, uc_mem_type type, std::uint64_t address, int size, std::int64_t, void* user) {
    static_cast<Emulator::State*>(user)->on_watched_access(type == UC_MEM_WRITE, static_cast<std::uint32_t>(address),
                                                           static_cast<unsigned>(size));
}

// What the engine's exception number means on the board's core (the numbers are the
// engine's own: 1 undefined instruction, 2 supervisor call, 7 breakpoint, 17 no coprocessor,
// 18 invalid state, and on the Cortex-M3 the faults of its system control block).
std::string exception_cause(std::uint32_t number, Core core) {
    const bool m3 = core == Core::cortex_m3;
    switch (number) {
        case 1: return m3 ? "undefined instruction (a UsageFault on the Cortex-M3)" : "undefined instruction";
        case 2: return "supervisor call (SVC), and the image has no handler the emulator runs";
        case 7: return "breakpoint instruction (BKPT)";
        case 17: return "coprocessor instruction: the Cortex-M3 has no coprocessor, so it raises a UsageFault (NOCP)";
        case 18: return "branch to ARM state (an address with bit 0 clear): the Cortex-M3 runs Thumb only, so it "
                        "raises a UsageFault (INVSTATE)";
        default: return "CPU exception " + std::to_string(number) + " (undefined instruction, breakpoint or supervisor call)";
    }
}

void interrupt_cb(uc_engine* uc, std::uint32_t number, void* user) {
    auto* s = static_cast<Emulator::State*>(user);
    std::uint32_t pc = 0;
    uc_reg_read(uc, UC_ARM_REG_PC, &pc);
    s->run.place_instruction(pc);
    s->fault(exception_cause(number, s->core));
}

// The model's register regions as runs of whole pages (first page, last page), merged
// where they touch.
std::vector<std::pair<std::uint32_t, std::uint32_t>> peripheral_pages(const mcu::Mcu& mcu) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pages;
    for (int i = 0; i < mcu.region_count(); ++i) {
        const mcu::Mcu::Region r = mcu.region(i);
        pages.emplace_back(r.base & ~(kPage - 1u), (r.base + (r.size - 1u)) & ~(kPage - 1u));
    }
    std::sort(pages.begin(), pages.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
    for (const auto& p : pages) {
        // 64-bit: the SAM7X's last page ends at 2^32.
        if (!merged.empty() && std::uint64_t{p.first} <= std::uint64_t{merged.back().second} + kPage) {
            merged.back().second = std::max(merged.back().second, p.second);
        } else {
            merged.push_back(p);
        }
    }
    return merged;
}

}  // namespace

// The CPU model comes right after uc_open, before anything else touches the engine.
bool Emulator::State::open_engine(std::string& error) {
    const bool arm = core == Core::arm7tdmi;
    const uc_mode mode = arm ? UC_MODE_ARM : static_cast<uc_mode>(UC_MODE_THUMB | UC_MODE_MCLASS);
    if (uc_open(UC_ARCH_ARM, mode, &uc) != UC_ERR_OK) {
        error = "Unicorn cannot open an ARM engine";
        return false;
    }
    if (uc_ctl_set_cpu_model(uc, arm ? UC_CPU_ARM_926 : UC_CPU_ARM_CORTEX_M3) != UC_ERR_OK) {
        error = "Unicorn cannot select the CPU model";
        return false;
    }
    return true;
}

// Memories, from host buffers (the flash twice where it is mirrored: both show the same
// bytes), and the return trap, which executes nothing: reaching it ends call().
bool Emulator::State::map_memory(std::string& error) {
    flash.assign(map.flash_size, 0xFF);
    ram.assign(map.ram_size, 0);
    extra_ram.assign(map.extra_ram_size, 0);
    trap_page.assign(kPage, 0);
    struct Mapping {
        std::uint32_t base, size;
        std::uint32_t protection;
        std::uint8_t* host;
        const char* name;
    };
    const Mapping mappings[] = {
        {map.flash_base, map.flash_size, UC_PROT_READ | UC_PROT_EXEC, flash.data(), "the flash"},
        {map.flash_mirror, map.flash_mirror != kNone ? map.flash_size : 0, UC_PROT_READ | UC_PROT_EXEC, flash.data(),
         "the flash mirror"},
        {map.ram_base, map.ram_size, UC_PROT_ALL, ram.data(), "the SRAM"},
        {map.extra_ram_base, map.extra_ram_size, UC_PROT_ALL, extra_ram.data(), "the AHB SRAM"},
        {kReturnTrap, kPage, UC_PROT_EXEC, trap_page.data(), "the return trap"},
    };
    for (const Mapping& m : mappings) {
        if (m.size == 0) continue;
        if (uc_mem_map_ptr(uc, m.base, m.size, m.protection, m.host) != UC_ERR_OK) {
            error = std::string("cannot map ") + m.name;
            return false;
        }
    }
    return true;
}

// Peripheral regions in whole pages, merged where they touch.
bool Emulator::State::map_peripherals(std::string& error) {
    for (const auto& [first, last] : peripheral_pages(machine.mcu())) {
        const std::uint64_t size = std::uint64_t{last} - first + kPage;
        peripheral_ranges.emplace_back(first, static_cast<std::uint32_t>(first + (size - 1u)));
        mmio_pages.push_back(std::make_unique<MmioPage>(MmioPage{this, first}));
        MmioPage* page = mmio_pages.back().get();
        if (uc_mmio_map(uc, first, size, mmio_read_cb, page, mmio_write_cb, page) != UC_ERR_OK) {
            error = "cannot map the peripherals at " + hex(first);
            return false;
        }
    }
    return true;
}

// The image's segments at their load addresses. Each lies wholly in one memory, where it is
// loaded and where it runs (.data: loaded in flash, run in SRAM).
bool Emulator::State::load(std::string& error) {
    struct Memory {
        std::uint32_t base, size;
        std::vector<std::uint8_t>* bytes;
        const char* name;
    };
    const Memory memories[] = {{map.flash_base, map.flash_size, &flash, "flash"},
                               {map.ram_base, map.ram_size, &ram, "SRAM"},
                               {map.extra_ram_base, map.extra_ram_size, &extra_ram, "AHB SRAM"}};
    const std::string board_memories = std::string("the ") + board_name(board.board) + "'s memories";
    // The memory holding [address, address + size), or a message saying why none does.
    auto memory_for = [&](std::uint32_t address, std::uint32_t size, const char* what) -> std::variant<const Memory*, std::string> {
        for (const Memory& m : memories) {
            if (m.size == 0 || !in(address, m.base, m.size)) continue;
            if (size <= m.size - (address - m.base)) return &m;
            return what + std::string(" ") + hex(address) + " of " + std::to_string(size) + " bytes runs past the end of the " +
                   m.name + " (" + std::to_string(m.size) + " bytes at " + hex(m.base) + ")";
        }
        return what + std::string(" ") + hex(address) + " lies outside " + board_memories;
    };
    for (const ElfImage::Segment& seg : image.segments()) {
        const auto at_load = memory_for(seg.address, seg.memory_size, "the segment loaded at");
        const auto at_run = memory_for(seg.run_address, seg.memory_size, "the segment run at");
        for (const auto* refusal : {std::get_if<std::string>(&at_load), std::get_if<std::string>(&at_run)}) {
            if (refusal) {
                error = image.path() + ": " + *refusal;
                return false;
            }
        }
        const Memory& m = *std::get<const Memory*>(at_load);
        if (!seg.bytes.empty()) std::memcpy(&(*m.bytes)[seg.address - m.base], seg.bytes.data(), seg.bytes.size());
    }
    return true;
}

// The symbols a run needs, grouped by what they are needed for; refuses an image that lacks
// any of them, naming every one missing: an end (an idle function, the LPC17xx showcase, or
// main, whose return ends a run), and where delay_ms is to be skipped by counting globals, those globals.
bool Emulator::State::check_symbols(std::string& error) {
    auto names = [](const std::vector<const char*>& list, const char* last_joint) {
        std::string text;
        for (std::size_t i = 0; i < list.size(); ++i)
            text += (i == 0 ? "" : i + 1 == list.size() ? last_joint : ", ") + std::string(list[i]);
        return text;
    };
    std::vector<std::string> missing;
    std::vector<const char*> ends(board.idle_symbols.begin(), board.idle_symbols.end());
    if (board.demo_end == DemoEnd::showcase_passes) ends.insert(ends.begin(), board.showcase_symbol);
    ends.push_back("main");  // an application whose main returns, or runs to a limit
    if (std::none_of(ends.begin(), ends.end(), [&](const char* name) { return image.find(name) != nullptr; }))
        missing.push_back(names(ends, " or ") + " for the end of the run");
    const DelayFastForward& d = board.delay;
    if (d.kind == DelayFastForward::Kind::counted_globals && !options.real_delays && image.find(d.function)) {
        std::vector<const char*> absent;
        for (const char* global : {d.source, d.inner, d.pass_counter})
            if (!image.find(global)) absent.push_back(global);
        if (!absent.empty())
            missing.push_back(names(absent, " and ") + " for skipping " + d.function + "'s loops (--real-delays runs them)");
    }
    if (missing.empty()) return true;
    error = image.path() + " lacks symbols the run needs: " + missing.front();
    for (std::size_t i = 1; i < missing.size(); ++i) error += "; " + missing[i];
    return false;
}

// Paints the stacks the image declares, to find their deepest use at the end.
void Emulator::State::paint_stacks() {
    for (const StackSymbols& sym : board.stacks) {
        const std::optional<std::uint32_t> start = image.address_of(sym.start);
        const std::optional<std::uint32_t> end = image.address_of(sym.end);
        if (!start || !end || *end < *start || !in(*start, map.ram_base, map.ram_size) || *end - map.ram_base > map.ram_size)
            continue;
        stacks.push_back(StackUse{sym.name, *start, *end, 0});
        for (std::uint32_t a = *start; a + 4 <= *end; a += 4) std::memcpy(&ram[a - map.ram_base], &kStackPaint, 4);
    }
}

// The functions whose entry the run acts on, and the return trap.
void Emulator::State::watch_symbols() {
    special.assign(map.flash_size / 2 + map.ram_size / 2, 0);
    if (auto a = image.address_of(board.delay.function)) mark(*a, Action::delay_ms);
    for (const char* idle : board.idle_symbols)
        if (auto a = image.address_of(idle)) mark(*a, Action::demo_idle);
    if (auto a = image.address_of(board.showcase_symbol)) mark(*a, Action::showcase_pass);
    if (auto a = image.address_of("tft32_snapshot")) mark(*a, Action::snapshot);
    if (auto a = image.address_of("main")) mark(*a, Action::main_entry);
    mark(kReturnTrap, Action::trap);
}

// Every exception handler but reset: entering one is a fault.
void Emulator::State::watch_vectors() {
    if (board.vectors.kind == Vectors::Kind::arm_branches) {
        for (std::uint32_t vector = 0x04; vector <= 0x1C; vector += 4) mark(vector, Action::fault_handler);
        for (const char* name : board.vectors.handler_symbols)
            if (auto a = image.address_of(name)) mark(*a, Action::fault_handler);
        return;
    }
    // Cortex-M: the table's words 2-15 are the core's exceptions, then the peripherals'.
    const std::uint32_t reset = flash_word(1);
    for (std::uint32_t word = 2; word < 16 + board.vectors.peripheral_vectors; ++word) {
        if (word == 7) continue;  // boot checksum
        const std::uint32_t handler = flash_word(word);
        if (handler == 0 || (handler & ~1u) == (reset & ~1u) || (handler & 1u) == 0) continue;
        mark(handler & ~1u, Action::fault_handler);
    }
}

// Unicorn's hooks and the bus timing check, all before the first run.
bool Emulator::State::install_hooks(std::string& error) {
    struct Hook {
        int type;
        void* callback;
    };
    const Hook hooks[] = {
        {UC_HOOK_BLOCK, reinterpret_cast<void*>(block_cb)},
        {UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(invalid_cb)},
        {UC_HOOK_INTR, reinterpret_cast<void*>(interrupt_cb)},
    };
    for (const Hook& h : hooks) {
        uc_hook handle;
        if (uc_hook_add(uc, &handle, h.type, h.callback, this, 1, 0) != UC_ERR_OK) {
            error = "cannot install the emulator's hooks";
            return false;
        }
    }
    // Data reads of the flash carry its wait states (literal pools, tables), at either of
    // its addresses.
    for (const std::uint32_t base : {map.flash_base, map.flash_mirror}) {
        if (base == kNone) continue;
        uc_hook handle;
        if (uc_hook_add(uc, &handle, UC_HOOK_MEM_READ, reinterpret_cast<void*>(flash_read_cb), this, base,
                        base + map.flash_size - 1u) != UC_ERR_OK) {
            error = "cannot install the emulator's flash read hook";
            return false;
        }
    }
    if (options.per_instruction_model && !start_watching_all()) {
        error = "cannot install the emulator's code hook";
        return false;
    }
    timing_check = machine.on_bus.add([this](const panel::BusPins& pins, std::uint64_t cycle) { timing.on_pins(pins, cycle); });
    return true;
}

// The CPU as reset leaves it.
bool Emulator::State::reset(std::string& error) {
    if (board.vectors.kind == Vectors::Kind::arm_branches) {
        const std::uint32_t cpsr = 0xD3;  // supervisor mode, IRQ and FIQ masked
        const std::uint32_t start = 0;
        uc_reg_write(uc, UC_ARM_REG_CPSR, &cpsr);
        uc_reg_write(uc, UC_ARM_REG_PC, &start);
    } else {
        const std::uint32_t sp = flash_word(0);
        std::uint32_t start = flash_word(1);
        if ((start & 1u) == 0) {
            error = "the reset vector " + hex(start) + " is not a Thumb address";
            return false;
        }
        start &= ~1u;
        uc_reg_write(uc, UC_ARM_REG_SP, &sp);
        uc_reg_write(uc, UC_ARM_REG_PC, &start);
    }
    run.pc = reg(UC_ARM_REG_PC);
    return true;
}

std::unique_ptr<Emulator> Emulator::create(Machine& machine, const ElfImage& image, const Options& options,
                                           std::string& error) {
    // The board wired as the image drives it.
    const std::optional<BusWiring> wiring = image_wiring(image, machine.board(), error);
    if (!wiring) return nullptr;
    machine.rewire(*wiring);
    auto state = std::make_unique<State>(machine, image, options);
    State& s = *state;
    machine.mcu().set_fast_forward_polling(false);  // the instructions count the time
    if (!s.check_symbols(error) || !s.open_engine(error) || !s.map_memory(error) || !s.map_peripherals(error) ||
        !s.load(error))
        return nullptr;
    s.paint_stacks();
    s.watch_symbols();
    s.watch_vectors();
    if (!s.install_hooks(error) || !s.reset(error)) return nullptr;
    return std::unique_ptr<Emulator>(new Emulator(std::move(state)));
}

Emulator::Emulator(std::unique_ptr<State> state) : state_(std::move(state)) {}

Emulator::~Emulator() = default;

Outcome Emulator::run_demo() {
    State& s = *state_;
    s.stop_after_showcase = s.ends_after_showcase_passes();
    s.stop_at_idle = !s.stop_after_showcase;
    s.stop_address = kNone;
    Outcome result = s.resume();
    s.stop_at_idle = s.stop_after_showcase = false;
    return result;
}

void Emulator::end_run(Outcome::Kind kind, std::string message) { state_->stop(kind, std::move(message)); }

Outcome Emulator::run_to(const std::string& symbol) {
    State& s = *state_;
    const std::optional<std::uint32_t> address = s.image.address_of(symbol);
    if (!address) return Outcome{Outcome::Kind::fault, "the image has no symbol " + symbol};
    s.stop_address = s.canonical(*address);
    s.mark(*address, s.action_at(*address) == Action::none ? Action::stop_symbol : s.action_at(*address));
    s.forget_blocks_at(*address);
    Outcome result = s.resume();
    s.stop_address = kNone;
    return result;
}

Outcome Emulator::call(const std::string& symbol, std::initializer_list<std::uint32_t> args) {
    const std::optional<std::uint32_t> address = state_->image.address_of(symbol);
    if (!address) return Outcome{Outcome::Kind::fault, "the image has no symbol " + symbol};
    return call_at(*address, args, symbol);
}

Outcome Emulator::call_at(std::uint32_t address, std::initializer_list<std::uint32_t> args) {
    return call_at(address, args, hex(address));
}

Outcome Emulator::call_at(std::uint32_t address, std::initializer_list<std::uint32_t> args, const std::string& symbol) {
    State& s = *state_;
    if (args.size() > 8) return Outcome{Outcome::Kind::fault, "call() takes at most eight arguments"};
    // The first four in r0-r3, the rest on the stack, which stays 8-byte aligned.
    std::uint32_t sp = s.reg(UC_ARM_REG_SP);
    const std::uint32_t caller_sp = sp;
    const std::uint32_t stacked = args.size() > 4 ? static_cast<std::uint32_t>(args.size() - 4) : 0u;
    sp -= (stacked * 4u + 7u) & ~7u;
    int r = UC_ARM_REG_R0;
    std::uint32_t slot = sp;
    for (std::uint32_t a : args) {
        if (r <= UC_ARM_REG_R3) {
            uc_reg_write(s.uc, r, &a);
            ++r;
        } else {
            s.write_u32(slot, a);
            slot += 4;
        }
    }
    uc_reg_write(s.uc, UC_ARM_REG_SP, &sp);
    const bool thumb = s.core == Core::cortex_m3;
    const std::uint32_t lr = kReturnTrap | (thumb ? 1u : 0u);
    const std::uint32_t pc = address | (thumb ? 1u : 0u);
    uc_reg_write(s.uc, UC_ARM_REG_LR, &lr);
    uc_reg_write(s.uc, UC_ARM_REG_PC, &pc);
    s.skip_once = kNone;
    s.in_call = true;
    Outcome result = s.resume();
    s.in_call = false;
    if (result.ok()) uc_reg_write(s.uc, UC_ARM_REG_SP, &caller_sp);
    if (result.ok() && result.message != "returned")
        result = Outcome{Outcome::Kind::fault, symbol + " did not return: " + result.message};
    return result;
}

std::uint64_t Emulator::instructions() const { return state_->instructions; }
std::uint64_t Emulator::cycles() const { return state_->machine.clock().cycles(); }
RunStatistics Emulator::statistics() const {
    RunStatistics s = state_->statistics;
    s.blocks_run = state_->blocks_run;
    return s;
}
std::uint32_t Emulator::pc() const { return state_->run.pc; }
std::string Emulator::describe(std::uint32_t address) const { return state_->describe(address); }
std::optional<std::uint32_t> Emulator::read_u32(std::uint32_t address) const { return state_->read_u32(address); }
std::optional<std::uint32_t> Emulator::read_symbol_u32(const std::string& symbol) const {
    return state_->read_symbol(symbol);
}
bool Emulator::write_u32(std::uint32_t address, std::uint32_t value) {
    return uc_mem_write(state_->uc, address, &value, 4) == UC_ERR_OK;
}
// ---- debugger access ----

namespace {
int debug_register_id(int index, Core core) {
    static constexpr int kCore[16] = {UC_ARM_REG_R0,  UC_ARM_REG_R1,  UC_ARM_REG_R2, UC_ARM_REG_R3,
                                      UC_ARM_REG_R4,  UC_ARM_REG_R5,  UC_ARM_REG_R6, UC_ARM_REG_R7,
                                      UC_ARM_REG_R8,  UC_ARM_REG_R9,  UC_ARM_REG_R10, UC_ARM_REG_R11,
                                      UC_ARM_REG_R12, UC_ARM_REG_SP,  UC_ARM_REG_LR, UC_ARM_REG_PC};
    if (index >= 0 && index < 16) return kCore[index];
    if (index == 16) return core == Core::cortex_m3 ? UC_ARM_REG_XPSR : UC_ARM_REG_CPSR;
    return -1;
}
}  // namespace

std::uint32_t Emulator::debug_register(int index) const {
    const int id = debug_register_id(index, state_->core);
    if (id < 0) return 0;
    // The Cortex-M3 runs Thumb code only (xPSR T is 1 from reset); Unicorn sets the bit
    // only once it has run.
    constexpr std::uint32_t kXpsrThumb = 1u << 24;
    return state_->reg(id) | (id == UC_ARM_REG_XPSR ? kXpsrThumb : 0u);
}

bool Emulator::set_debug_register(int index, std::uint32_t value) {
    const int id = debug_register_id(index, state_->core);
    if (id < 0) return false;
    if (id == UC_ARM_REG_PC) value &= ~1u;  // the state comes from CPSR T (xPSR T on the M3)
    return uc_reg_write(state_->uc, id, &value) == UC_ERR_OK;
}

std::size_t Emulator::debug_read(std::uint32_t address, std::uint8_t* out, std::size_t length) {
    State& s = *state_;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t a = address + static_cast<std::uint32_t>(i);
        if (a < address) return i;  // past the end of the address space
        if (s.in_memory(a)) {
            if (uc_mem_read(s.uc, a, &out[i], 1) != UC_ERR_OK) return i;
        } else if (s.in_peripheral(a)) {
            // Whole registers, once each: a read may have side effects.
            const std::uint32_t word = a & ~3u;
            std::uint32_t value = 0;
            if (s.machine.read(word, 4, value) != mcu::Access::ok) return i;
            for (; i < length && ((address + i) & ~3u) == word; ++i)
                out[i] = static_cast<std::uint8_t>(value >> (8 * ((address + i) & 3u)));
            --i;
        } else {
            return i;
        }
    }
    return length;
}

std::size_t Emulator::debug_write(std::uint32_t address, const std::uint8_t* bytes, std::size_t length) {
    State& s = *state_;
    std::size_t i = 0;
    while (i < length) {
        const std::uint32_t a = address + static_cast<std::uint32_t>(i);
        if (a < address) return i;
        if (s.in_memory(a)) {
            if (uc_mem_write(s.uc, a, &bytes[i], 1) != UC_ERR_OK) return i;
            // Code may change: in flash, or in SRAM where the start-up copied it.
            const std::uint32_t c = s.canonical(a);
            if (State::in(c, s.map.flash_base, s.map.flash_size) || State::in(c, s.map.ram_base, s.map.ram_size)) s.blocks.forget_all();
            ++i;
        } else if (s.in_peripheral(a)) {
            // The widest aligned access that fits, as the CPU would make it.
            unsigned size = (a % 4 == 0 && length - i >= 4) ? 4 : (a % 2 == 0 && length - i >= 2) ? 2 : 1;
            std::uint32_t value = 0;
            for (unsigned b = 0; b < size; ++b) value |= std::uint32_t{bytes[i + b]} << (8 * b);
            s.wait_states_may_change = true;
            if (s.machine.write(a, size, value) != mcu::Access::ok) return i;
            i += size;
        } else {
            return i;
        }
    }
    return length;
}

void Emulator::set_breakpoint(std::uint32_t address, bool on) {
    State& s = *state_;
    if (!s.debugger) s.debugger = std::make_unique<DebugSession>();
    s.debugger->set_breakpoint(s.canonical(address & ~1u), on);
}

bool Emulator::set_watchpoint(std::uint32_t address, std::uint32_t length, WatchKind kind, bool on) {
    State& s = *state_;
    if (!s.debugger) s.debugger = std::make_unique<DebugSession>();
    DebugSession& d = *s.debugger;
    if (!on) {
        const std::optional<DebugSession::Watch> removed = d.remove_watch(address, length, kind);
        if (!removed) return false;
        uc_hook_del(s.uc, removed->hook);
        s.retranslate_all();  // see below
        return true;
    }
    const std::uint32_t last = address + length - 1u;
    if (length == 0 || last < address || !s.in_memory(address) || !s.in_memory(last)) return false;
    if (d.find_watch(address, length, kind)) return true;
    const int types = kind == WatchKind::write  ? UC_HOOK_MEM_WRITE
                      : kind == WatchKind::read ? UC_HOOK_MEM_READ
                                                : UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE;
    // Unicorn matches a hook's range against an access's first byte: the hook starts early
    // enough for an access of up to 8 bytes that begins before the range and overlaps it
    // (a word store clearing .bss over a half-word variable). The callback keeps the overlaps.
    constexpr std::uint32_t kWidestAccess = 8;
    const std::uint32_t first = address >= kWidestAccess - 1 ? address - (kWidestAccess - 1) : 0;
    uc_hook hook = 0;
    if (uc_hook_add(s.uc, &hook, types, reinterpret_cast<void*>(watch_cb), &s, first, last) != UC_ERR_OK) return false;
    // Code translated before the hook existed checks no hooks: translate it again.
    s.retranslate_all();
    d.add_watch(DebugSession::Watch{address, length, kind, hook});
    return true;
}

DebugStop Emulator::debug_step() { return state_->debug_run(true, nullptr); }

DebugStop Emulator::debug_continue(const std::function<bool()>& interrupt_requested) {
    return state_->debug_run(false, &interrupt_requested);
}

BusTiming& Emulator::bus_timing() { return state_->timing; }

std::vector<StackUse> Emulator::stack_usage() const {
    std::vector<StackUse> out = state_->stacks;
    for (StackUse& stack : out) {
        std::uint32_t deepest = stack.end;
        for (std::uint32_t a = stack.start; a + 4 <= stack.end; a += 4) {
            const std::optional<std::uint32_t> word = state_->read_u32(a);
            if (word && *word != kStackPaint) {
                deepest = a;
                break;
            }
        }
        stack.used = stack.end - deepest;
    }
    return out;
}

}  // namespace sim::emu
