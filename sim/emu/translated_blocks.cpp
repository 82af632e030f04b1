#include "sim/emu/translated_blocks.h"

#include <algorithm>
#include <utility>

namespace sim::emu {

namespace {

// What the block hook and the peripheral accesses need of a block decoded, worked out once:
// the same sums the run loop would otherwise make at each run.
void summarise(TranslatedBlock& b, Core core) {
    const BlockPlan& plan = b.plan;
    const BlockCost& c = b.cost;
    b.fall_through_saving = c.untaken_saving;
    const std::uint32_t branch = plan.branch_by_destination;
    if (!b.watched && branch != BlockPlan::kNoBranch)
        b.fall_through_saving += c.cycles_before[branch + 1] - c.cycles_before[branch] - c.cycles_if_skipped[branch];
    // Only the ARM7TDMI's failed conditions cost less; the branch judged by its
    // destination is in fall_through_saving.
    std::vector<TranslatedBlock::ExitCondition> exits;
    if (!b.watched && core == Core::arm7tdmi)
        for (const std::uint16_t i : plan.exit_conditions)
            if (i != branch && c.condition[i] < 0xE)
                exits.push_back({i, c.condition[i],
                                 static_cast<std::uint16_t>(c.cycles_before[i + 1] - c.cycles_before[i] - c.cycles_if_skipped[i])});
    b.plain_end = b.watched || exits.empty();
    b.exits_listed = exits.size() <= TranslatedBlock::kListedExits;
    if (b.exits_listed) {
        std::copy(exits.begin(), exits.end(), b.exits.begin());
        b.exit_count = static_cast<std::uint8_t>(exits.size());
    }
    b.plain_start = b.watched ? !c.endless : !c.endless && !plan.needs_entry_flags && plan.entry_conditions.empty();
    b.written_from.assign(plan.instructions() + 1, 0);
    for (std::uint32_t i = plan.instructions(); i-- > 0;)
        b.written_from[i] = static_cast<std::uint16_t>(b.written_from[i + 1] | plan.effects[i].writes);
    b.placement.assign(plan.instructions(), 0);
    for (std::uint32_t j = 0; j < plan.instructions(); ++j) {
        const DataAccess& a = plan.effects[j].access;
        if (!may_reach_peripheral(a)) continue;
        std::uint8_t bits = 0;
        for (const bool load : {true, false})
            for (const unsigned size : {1u, 2u, 4u})
                if (could_make(a, load, size)) bits = static_cast<std::uint8_t>(bits | placement_bit(load, size));
        if (plan.later_rival[j]) bits = static_cast<std::uint8_t>(bits | kRivalled);
        if (a.count > 1) bits = static_cast<std::uint8_t>(bits | kSeveral);
        b.placement[j] = bits;
    }
}

}  // namespace

TranslatedBlock decode_block(const BlockSite& site, std::vector<std::uint8_t> code,
                             const std::function<bool(const BlockPlan&)>& must_watch) {
    const auto size = static_cast<std::uint32_t>(code.size());
    TranslatedBlock b;
    b.cost = block_cost(site.core, code.data(), size, site.fetch);
    std::vector<InstructionEffects> effects = instruction_effects(site.core, code.data(), size);
    rule_out_fixed_addresses(effects, site.core, site.address, site.flash_literal, *site.peripherals);
    b.plan = plan_block(std::move(effects), site.core == Core::arm7tdmi);
    b.in_ram = site.in_ram;
    if (site.in_ram) b.ram_code = std::move(code);
    b.size = size;
    b.count = b.cost.instructions();
    b.total_cycles = b.cost.total();
    b.watched = must_watch(b.plan) || b.plan.watch;
    summarise(b, site.core);
    b.lpc_flash = site.lpc_flash;
    return b;
}

TranslatedBlock* BlockCache::find(std::uint32_t address, std::uint32_t size, const std::uint8_t* in_ram) {
    const auto unchanged = [&](const TranslatedBlock& b) {
        if (!b.in_ram) return in_ram == nullptr;
        return in_ram != nullptr && b.ram_code.size() == size && std::memcmp(b.ram_code.data(), in_ram, size) == 0;
    };
    const auto found = blocks_.find(address);
    if (found != blocks_.end() && found->second.cost.size == size && !found->second.stale && unchanged(found->second)) {
        recent_[slot(address)] = {address, size, &found->second};
        return &found->second;
    }
    return nullptr;
}

TranslatedBlock& BlockCache::store(std::uint32_t address, TranslatedBlock block) {
    TranslatedBlock& stored = blocks_.insert_or_assign(address, std::move(block)).first->second;
    recent_[slot(address)] = {address, stored.size, &stored};
    return stored;
}

void BlockCache::forget_all() {
    ++generation_;
    blocks_.clear();
    std::fill(recent_.begin(), recent_.end(), RecentBlock{});
}

void BlockCache::forget_containing(std::uint32_t address) {
    std::fill(recent_.begin(), recent_.end(), RecentBlock{});
    ++generation_;
    std::erase_if(blocks_, [address](const auto& entry) {
        return address >= entry.first && address - entry.first < std::max<std::uint32_t>(entry.second.cost.size, 1u);
    });
}

}  // namespace sim::emu
