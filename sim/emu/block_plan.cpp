#include "sim/emu/block_plan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

namespace sim::emu {

namespace {

bool rivals(const DataAccess& a, const DataAccess& b) {
    if (a.kind == DataAccess::Kind::unknown || b.kind == DataAccess::Kind::unknown) return true;
    return a.kind == b.kind && a.size == b.size;
}

std::uint16_t address_registers(const DataAccess& a) {
    std::uint16_t regs = 0;
    if (a.base >= 0) regs |= static_cast<std::uint16_t>(1u << a.base);
    if (a.index >= 0) regs |= static_cast<std::uint16_t>(1u << a.index);
    return regs;
}

}  // namespace

void rule_out_fixed_addresses(std::vector<InstructionEffects>& effects, Core core, std::uint32_t block_address,
                              const LiteralReader& literal, const AddressRanges& peripherals) {
    const int followed = core == Core::arm7tdmi ? 8 : 13;
    std::array<std::optional<std::uint32_t>, 16> held{};
    for (InstructionEffects& e : effects) {
        DataAccess& a = e.access;
        const bool single_or_multiple = a.kind == DataAccess::Kind::load || a.kind == DataAccess::Kind::store;
        if (single_or_multiple && a.computable && a.base >= 0 && a.base < followed && a.index < 0 && held[a.base]) {
            const std::uint32_t base = *held[a.base];
            const std::uint64_t lowest = a.indexed ? static_cast<std::uint32_t>(base + static_cast<std::uint32_t>(a.offset)) : base;
            const std::uint64_t last = lowest + std::uint64_t{a.size} * std::max<std::uint8_t>(a.count, 1u) - 1u;
            a.outside_peripherals = std::none_of(peripherals.begin(), peripherals.end(), [&](const auto& range) {
                return lowest <= range.second && range.first <= last;
            });
        }
        // The word an unconditional literal load leaves in its one destination.
        std::optional<std::uint32_t> loaded;
        const bool literal_load = a.kind == DataAccess::Kind::load && a.base == 15 && a.size == 4 && a.count == 1 &&
                                  a.index < 0 && a.indexed && !a.subtract && e.condition >= 0xE &&
                                  std::popcount(e.writes) == 1;
        if (literal_load) {
            const std::uint32_t at = block_address + e.offset;
            if (core == Core::arm7tdmi && e.length == 4) {
                loaded = literal(at + 8u + static_cast<std::uint32_t>(a.offset));
            } else if (core == Core::cortex_m3 && e.length == 2) {
                loaded = literal(((at + 4u) & ~3u) + static_cast<std::uint32_t>(a.offset));
            }
        }
        for (int r = 0; r < 16; ++r)
            if (e.writes & (1u << r)) held[static_cast<std::size_t>(r)].reset();
        if (loaded) held[static_cast<std::size_t>(std::countr_zero(e.writes))] = loaded;
    }
}

BlockPlan plan_block(std::vector<InstructionEffects> effects, bool conditions_cost) {
    BlockPlan plan;
    plan.effects = std::move(effects);
    const std::uint32_t n = plan.instructions();
    std::uint32_t first_setter = n, last_setter = n;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!plan.effects[i].sets_flags) continue;
        if (first_setter == n) first_setter = i;
        last_setter = i;
    }
    // A setter's own condition is read before it sets the flags.
    plan.entry_flags_until = first_setter == n ? n : first_setter + 1;
    plan.exit_flags_from = last_setter == n ? n : last_setter + 1;  // no setter: all from the entry
    if (n > 0) {
        const InstructionEffects& last = plan.effects[n - 1];
        const auto fall_through = static_cast<std::int32_t>(last.length);
        if (last.condition < 0xE && last.direct_branch && last.branch_offset != fall_through)
            plan.branch_by_destination = n - 1;
    }
    const auto uses_flags = [&](std::uint32_t i) {
        if (plan.effects[i].condition >= 0xE || i == plan.branch_by_destination) return;
        if (i < plan.entry_flags_until) {
            plan.needs_entry_flags = true;
        } else {
            plan.needs_exit_flags = true;
        }
    };
    if (conditions_cost) {
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!plan.condition_known(i)) plan.watch = true;
            uses_flags(i);
            if (plan.effects[i].condition >= 0xE || i == plan.branch_by_destination) continue;
            if (i < plan.entry_flags_until) plan.entry_conditions.push_back(static_cast<std::uint16_t>(i));
            if (i >= plan.exit_flags_from) plan.exit_conditions.push_back(static_cast<std::uint16_t>(i));
        }
    }
    // Registers written from each instruction to the block's end.
    std::vector<std::uint16_t> written_from(n + 1, 0);
    for (std::uint32_t i = n; i-- > 0;) written_from[i] = written_from[i + 1] | plan.effects[i].writes;
    plan.later_rival.assign(n, 0);
    for (std::uint32_t j = 0; j < n; ++j) {
        const DataAccess& a = plan.effects[j].access;
        if (!may_reach_peripheral(a)) continue;
        for (std::uint32_t k = j + 1; k < n && !plan.later_rival[j]; ++k)
            if (may_reach_peripheral(plan.effects[k].access) && rivals(a, plan.effects[k].access)) plan.later_rival[j] = 1;
        if (!plan.later_rival[j]) continue;
        const bool judged = a.computable && a.kind != DataAccess::Kind::unknown &&
                            (written_from[j] & address_registers(a)) == 0 && plan.condition_known(j);
        if (!judged) plan.watch = true;
        uses_flags(j);
    }
    return plan;
}

}  // namespace sim::emu
