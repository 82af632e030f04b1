// The run of one unwatched translated block, and the placement of its peripheral accesses.
//
// Unicorn reports the block's start as the PC inside memory callbacks, so an access is placed
// at the instruction that made it: the accesses of one run come in order, so the search
// starts at a cursor; an instruction its placement table (translated_blocks.h) shows to be
// the only one that could make the access is taken at once; a rivalled one is judged from
// its condition (the flags at the block's edges) and its address (the registers at the
// access, unchanged to the block's end). An access no instruction can be shown to make is
// placed at the last that could, and the block is marked stale, to be watched from its next
// run on.
//
// `Cpu` is what the placement reads of the CPU at the access:
//   std::uint32_t register_value(int index);  // r0-r15
//   std::uint32_t flags();                    // CPSR or xPSR
//   void unplaced_access();                   // told before a guess is placed
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/emu/translated_blocks.h"

namespace sim::emu {

struct BlockRun {
    static constexpr std::uint32_t kNoAddress = TranslatedBlock::kNoAddress;
    TranslatedBlock* block = nullptr;  // null between blocks
    std::uint32_t address = kNoAddress;
    std::uint64_t start_cycle = 0;  // moved by the run-time corrections of the cycle model
    // The address of the current instruction, and how many of the block's instructions ran
    // (each one, for a watched block; up to the last placed access otherwise).
    std::uint32_t pc = 0;
    std::uint32_t executed = 0;
    // The flags it started with, the first instruction that may make its next peripheral
    // access, and the first condition after its last flag setter not yet judged.
    std::uint32_t entry_flags = 0;
    std::uint32_t access_cursor = 0;
    std::uint32_t exit_conditions_from = 0;
    // Registers read during this run that keep their value to its end (block_register).
    std::array<std::uint32_t, 16> register_values{};
    std::uint16_t registers_read = 0;

    // `b`, at `at`, begins at `cycle`: nothing of it has run.
    void begin(TranslatedBlock& b, std::uint32_t at, std::uint64_t cycle) {
        block = &b;
        address = at;
        start_cycle = cycle;
        pc = at;
        executed = 0;
        entry_flags = 0;
        access_cursor = 0;
        exit_conditions_from = 0;
        registers_read = 0;
    }

    // An ARM instruction whose condition fails costs one fetch only [ARM7 6.17].
    void charge_condition(Core core, std::uint32_t i, std::uint32_t flags) {
        if (i == block->plan.branch_by_destination && !block->watched) return;  // judged at the block's end
        const BlockCost& c = block->cost;
        if (core != Core::arm7tdmi || c.condition[i] >= 0xE || condition_passed(c.condition[i], flags)) return;
        start_cycle -= c.cycles_before[i + 1] - c.cycles_before[i] - c.cycles_if_skipped[i];
    }

    // The conditions after the block's last flag setter, up to instruction `end`, from the
    // flags as they are now.
    void judge_exit_conditions(Core core, std::uint32_t end, std::uint32_t flags) {
        for (const std::uint16_t i : block->plan.exit_conditions)
            if (i >= exit_conditions_from && i < end) charge_condition(core, i, flags);
        exit_conditions_from = std::max(exit_conditions_from, end);
    }

    // The index in the running block of the instruction at `at`.
    std::uint32_t instruction_index(Core core, std::uint32_t at) const {
        const std::vector<InstructionEffects>& e = block->plan.effects;
        const std::uint32_t offset = at - address;
        if (core == Core::arm7tdmi) return offset / 4u;
        std::uint32_t lo = 0, hi = static_cast<std::uint32_t>(e.size());
        while (lo + 1 < hi) {
            const std::uint32_t mid = (lo + hi) / 2;
            if (e[mid].offset <= offset) lo = mid; else hi = mid;
        }
        return lo;
    }

    // The unwatched block's last instruction is the current one: it ran to its end.
    void place_block_end() {
        if (!block || block->watched || block->instructions() == 0) return;
        executed = block->instructions();
        pc = address + block->plan.effects.back().offset;
    }

    // The unwatched block's instruction at `at` is the current one.
    void place_instruction(std::uint32_t at) {
        if (!block || block->watched) return;
        for (std::uint32_t i = 0; i < block->plan.instructions(); ++i) {
            if (address + block->plan.effects[i].offset != at) continue;
            executed = i + 1;
            pc = at;
        }
    }

    // judged_to_make's answer where the instruction is unconditional and its base register,
    // unchanged in the block, was read in this run already; nothing where it cannot say.
    std::optional<bool> judged_from_known_base(const InstructionEffects& e, std::uint32_t at) const {
        const DataAccess& a = e.access;
        const auto base_bit = static_cast<std::uint16_t>(1u << (a.base & 0xF));
        if (e.condition < 0xE || a.index >= 0 || (registers_read & base_bit) == 0) return std::nullopt;
        const std::uint32_t base = register_values[a.base & 0xF];
        const auto step = static_cast<std::uint32_t>(a.offset);
        const std::uint32_t lowest = !a.indexed ? base : a.subtract ? base - step : base + step;
        const std::uint32_t span = std::uint32_t{a.size} * std::max<std::uint32_t>(a.count, 1u);
        return at - lowest < span;
    }

    // Register `index` as it is now, in the running block. The access being placed comes
    // from the cursor's instruction or a later one: a register none of those writes keeps
    // the value read now for the rest of the run.
    template <class Cpu>
    std::uint32_t block_register(Cpu& cpu, int index) {
        const auto bit = static_cast<std::uint16_t>(1u << (index & 0xF));
        if ((registers_read & bit) != 0) return register_values[index & 0xF];
        const std::uint32_t value = cpu.register_value(index & 0xF);
        const std::size_t from = std::min<std::size_t>(access_cursor, block->written_from.size() - 1);
        if ((block->written_from[from] & bit) == 0) {
            register_values[index & 0xF] = value;
            registers_read = static_cast<std::uint16_t>(registers_read | bit);
        }
        return value;
    }

    // Whether instruction `j` (its address registers unchanged since it ran) is the one
    // making the access at `at`.
    template <class Cpu>
    bool judged_to_make(Cpu& cpu, const InstructionEffects& e, std::uint32_t j, std::uint32_t at,
                        std::optional<std::uint32_t>& flags) {
        if (e.condition < 0xE) {
            std::uint32_t at_j = entry_flags;
            if (j >= block->plan.entry_flags_until) {
                if (!flags) flags = cpu.flags();
                at_j = *flags;
            }
            if (!condition_passed(e.condition, at_j)) return false;
        }
        const DataAccess& a = e.access;
        const std::uint32_t base = block_register(cpu, a.base);
        std::uint32_t step = static_cast<std::uint32_t>(a.offset);
        if (a.index >= 0) step = block_register(cpu, a.index) << a.shift;
        std::uint32_t lowest = base;
        if (a.indexed) lowest = a.subtract ? base - step : base + step;
        const std::uint32_t span = std::uint32_t{a.size} * std::max<std::uint32_t>(a.count, 1u);
        return at - lowest < span;
    }

    // The instruction of the unwatched block running now that makes a data access of `size`
    // bytes at `at`; it becomes the current one (pc, executed). False if no instruction of
    // the block can be shown to make it: the block is stale, and the access is placed at the
    // last instruction that could make it. `peripheral`: the access reached a peripheral;
    // otherwise it faulted, and any instruction with a data access may have made it.
    template <class Cpu>
    [[gnu::noinline]] bool place_access(Core core, Cpu& cpu, std::uint32_t at, unsigned size, bool load,
                                        bool peripheral = true) {
        if (!block || block->watched) return true;
        constexpr std::uint32_t kNone = kNoAddress;
        const BlockPlan& plan = block->plan;
        const std::uint32_t n = plan.instructions();
        std::optional<std::uint32_t> flags;  // read once, if needed
        std::uint32_t fallback = kNone;
        std::uint32_t found = kNone;
        const std::uint8_t bit = placement_bit(load, size);
        if (peripheral && bit != 0) {
            const std::uint8_t* placement = block->placement.data();
            const InstructionEffects* effects = plan.effects.data();
            for (std::uint32_t j = access_cursor; j < n; ++j) {
                const std::uint8_t can = placement[j];
                if ((can & bit) == 0) continue;
                fallback = j;
                if ((can & kRivalled) == 0) {
                    found = j;
                    break;
                }
                const InstructionEffects& e = effects[j];
                if (const std::optional<bool> known = judged_from_known_base(e, at)) {
                    if (*known) {
                        found = j;
                        break;
                    }
                    continue;
                }
                if (judged_to_make(cpu, e, j, at, flags)) {
                    found = j;
                    break;
                }
            }
        } else {
            for (std::uint32_t j = access_cursor; j < n; ++j) {
                const InstructionEffects& e = plan.effects[j];
                if (!could_make(e.access, load, size)) continue;
                if (peripheral && !may_reach_peripheral(e.access)) continue;
                fallback = j;
                if (!plan.later_rival[j] || judged_to_make(cpu, e, j, at, flags)) {
                    found = j;
                    break;
                }
            }
        }
        const bool placed = found != kNone;
        if (!placed && peripheral) {
            found = fallback != kNone ? fallback : (n ? n - 1u : 0u);
            cpu.unplaced_access();
            block->stale = true;
        }
        if (found >= plan.instructions()) return placed;
        // The conditions between the last flag setter and this instruction held or failed
        // by the flags as they are now; this one held, as it made the access.
        if (core == Core::arm7tdmi && found > exit_conditions_from && found >= plan.exit_flags_from &&
            !plan.exit_conditions.empty()) {
            if (!flags) flags = cpu.flags();
            judge_exit_conditions(core, found, *flags);
        }
        exit_conditions_from = std::max(exit_conditions_from, found + 1);
        access_cursor = plan.effects[found].access.count > 1 ? found : found + 1;
        executed = found + 1;
        pc = address + plan.effects[found].offset;
        return placed;
    }

    // place_access where the next instruction that may make an access makes this one, and
    // no later one could: nothing to judge. (At that instruction the conditions before it
    // are judged already: the cursor never passes exit_conditions_from.)
    template <class Cpu>
    bool place_peripheral_access(Core core, Cpu& cpu, std::uint32_t at, unsigned size, bool load) {
        if (!block || block->watched) return true;
        const std::uint32_t j = access_cursor;
        const std::uint8_t bit = placement_bit(load, size);
        if (j < block->placement.size() && bit != 0 && (block->placement[j] & bit) != 0) {
            const InstructionEffects& e = block->plan.effects[j];
            if ((block->placement[j] & kRivalled) == 0 || judged_from_known_base(e, at).value_or(false)) {
                exit_conditions_from = std::max(exit_conditions_from, j + 1);
                access_cursor = (block->placement[j] & kSeveral) != 0 ? j : j + 1;
                executed = j + 1;
                pc = address + e.offset;
                return true;
            }
        }
        return place_access(core, cpu, at, size, load);
    }
};

}  // namespace sim::emu
