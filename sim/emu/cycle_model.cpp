#include "sim/emu/cycle_model.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace sim::emu {

namespace {


unsigned count(std::uint32_t bits) { return static_cast<unsigned>(std::popcount(bits)); }

// ---- ARM7TDMI [ARM7 chapter 6] ----

// One instruction as its bus cycles: fetches (S or N cycles to the code's memory), data
// accesses (charged as SRAM here) and internal cycles.
struct ArmCycles {
    unsigned fetches = 1, data = 0, internal = 0;
};

constexpr unsigned kMultiplyM = 2;  // [ARM7 6.6]: m is 1 to 4 by the multiplier's value

ArmCycles arm_cycles(std::uint32_t op) {
    const std::uint32_t kind = (op >> 25) & 7u;
    const bool writes_pc = ((op >> 12) & 0xFu) == 15u;
    if ((op & 0x0FFFFFF0u) == 0x012FFF10u) return {3, 0, 0};  // BX: 2S+1N [6.4]
    switch (kind) {
        case 0: {
            if ((op & 0x0FC000F0u) == 0x00000090u)  // MUL 1S+mI, MLA 1S+(m+1)I [6.6]
                return {1, 0, kMultiplyM + ((op >> 21) & 1u)};
            if ((op & 0x0F8000F0u) == 0x00800090u)  // long: 1S+(m+1)I, accumulate 1S+(m+2)I
                return {1, 0, kMultiplyM + 1u + ((op >> 21) & 1u)};
            if ((op & 0x0FB00FF0u) == 0x01000090u) return {1, 2, 1};  // SWP 1S+2N+1I [6.11]
            if ((op & 0x0E000090u) == 0x00000090u && (op & 0x60u) != 0) {
                // Half-word and signed transfers, as LDR and STR [6.7, 6.8].
                if ((op >> 20) & 1u) return writes_pc ? ArmCycles{3, 1, 1} : ArmCycles{1, 1, 1};
                return {1, 1, 0};
            }
            if ((op & 0x0FB000F0u) == 0x01000000u || (op & 0x0DB0F000u) == 0x0120F000u) return {1, 0, 0};  // MRS, MSR
            const bool register_shift = (op & 0x90u) == 0x10u;
            const bool test_only = ((op >> 23) & 3u) == 2u;  // TST, TEQ, CMP, CMN write no register
            if (writes_pc && !test_only) return {3, 0, register_shift ? 1u : 0u};  // 2S+1N (+1I) [6.5]
            return {1, 0, register_shift ? 1u : 0u};
        }
        case 1:
            if ((op & 0x0DB0F000u) == 0x0120F000u) return {1, 0, 0};  // MSR immediate
            if (writes_pc && ((op >> 23) & 3u) != 2u) return {3, 0, 0};
            return {1, 0, 0};
        case 2:
        case 3:  // LDR 1S+1N+1I, into the PC 2S+2N+1I [6.7]; STR 2N [6.8]
            if ((op >> 20) & 1u) return writes_pc ? ArmCycles{3, 1, 1} : ArmCycles{1, 1, 1};
            return {1, 1, 0};
        case 4: {
            const unsigned n = count(op & 0xFFFFu);
            if ((op >> 20) & 1u) return (op >> 15) & 1u ? ArmCycles{3, n, 1} : ArmCycles{1, n, 1};  // [6.9]
            return {1, n, 0};  // (n-1)S+2N [6.10]
        }
        case 5: return {3, 0, 0};  // B, BL: 2S+1N [6.2]
        default:
            if ((op & 0x0F000000u) == 0x0F000000u) return {3, 0, 0};  // SWI 2S+1N [6.12]
            return {1, 0, 1};  // coprocessor: none on this chip (it traps as undefined)
    }
}

// ---- Cortex-M3 [M3 Table 3-1, 3.3.2] ----

constexpr unsigned kRefill = 2;  // P
constexpr int kNoRegister = -1;

struct ThumbCost {
    unsigned cycles = 1;
    bool conditional_branch = false;  // B<cond>, CBZ, CBNZ: `cycles` include P
    // Single loads and stores, for pipelining: what the instruction is and its registers.
    enum class Access { none, load, store_immediate, store_register, blocking } access = Access::none;
    int loaded = kNoRegister;        // a single load's destination
    int base = kNoRegister, index = kNoRegister;
};

ThumbCost load(int rt, int rn, int rm = kNoRegister) {
    ThumbCost c;
    c.access = ThumbCost::Access::load;
    c.cycles = 2;
    c.loaded = rt;
    c.base = rn;
    c.index = rm;
    if (rt == 15) {  // LDR pc: blocking, two for the load and three for the reload [3.3.2]
        c.cycles = 5;
        c.access = ThumbCost::Access::blocking;
    }
    return c;
}

ThumbCost store(bool immediate, int rn, int rm = kNoRegister) {
    ThumbCost c;
    c.access = immediate ? ThumbCost::Access::store_immediate : ThumbCost::Access::store_register;
    c.cycles = immediate ? 1 : 2;
    c.base = rn;
    c.index = rm;
    return c;
}

ThumbCost fixed(unsigned cycles, bool blocking = false) {
    ThumbCost c;
    c.cycles = cycles;
    if (blocking) c.access = ThumbCost::Access::blocking;
    return c;
}

ThumbCost thumb16(std::uint16_t op) {
    const int lo0 = op & 7, lo3 = (op >> 3) & 7, lo6 = (op >> 6) & 7, hi8 = (op >> 8) & 7;
    if ((op & 0xF800u) == 0x4800u) return load(hi8, 15);  // LDR literal
    if ((op & 0xF000u) == 0x5000u) {                       // register offset
        const unsigned opcode = (op >> 9) & 7u;
        return opcode < 3 ? store(false, lo3, lo6) : load(lo0, lo3, lo6);
    }
    if ((op & 0xE000u) == 0x6000u || (op & 0xF000u) == 0x8000u)  // LDR/STR(B) and LDRH/STRH, immediate
        return (op >> 11) & 1u ? load(lo0, lo3) : store(true, lo3);
    if ((op & 0xF000u) == 0x9000u) return (op >> 11) & 1u ? load(hi8, 13) : store(true, 13);  // SP-relative
    if ((op & 0xFE00u) == 0xB400u) return fixed(1 + count(op & 0x1FFu), true);                // PUSH 1+N
    if ((op & 0xFE00u) == 0xBC00u)                                                            // POP 1+N(+P)
        return fixed(1 + count(op & 0x1FFu) + ((op & 0x100u) ? kRefill : 0u), true);
    if ((op & 0xF000u) == 0xC000u) return fixed(1 + count(op & 0xFFu), true);  // LDM, STM 1+N
    if ((op & 0xF000u) == 0xD000u) {
        if ((op & 0x0F00u) >= 0x0E00u) return fixed(1);  // UDF, SVC
        ThumbCost c = fixed(1 + kRefill);                // B<cond>
        c.conditional_branch = true;
        return c;
    }
    if ((op & 0xF800u) == 0xE000u) return fixed(1 + kRefill);  // B
    if ((op & 0xFF00u) == 0x4700u) return fixed(1 + kRefill);  // BX, BLX
    if ((op & 0xF500u) == 0xB100u) {                           // CBZ, CBNZ
        ThumbCost c = fixed(1 + kRefill);
        c.conditional_branch = true;
        return c;
    }
    if ((op & 0xFF87u) == 0x4487u || (op & 0xFF87u) == 0x4687u) return fixed(1 + kRefill);  // ADD pc, Rm; MOV pc, Rm
    return fixed(1);
}

ThumbCost thumb32(std::uint16_t first, std::uint16_t second) {
    const int rn = first & 0xF, rt = (second >> 12) & 0xF, rm = second & 0xF;
    if ((first & 0xFE40u) == 0xE800u) {  // LDM, STM, PUSH.W, POP.W: 1+N (+P with the PC)
        const bool pc = ((first >> 4) & 1u) && (second & 0x8000u);
        return fixed(1 + count(second) + (pc ? kRefill : 0u), true);
    }
    if ((first & 0xFFF0u) == 0xE8D0u && (second & 0xFFE0u) == 0xF000u) return fixed(6, true);  // TBB, TBH
    if ((first & 0xFFE0u) == 0xE840u) return (first >> 4) & 1u ? load(rt, rn) : store(false, rn);  // LDREX, STREX
    if ((first & 0xFE40u) == 0xE840u) return fixed(3, true);  // LDRD, STRD
    if ((first & 0xFE00u) == 0xF800u) {                        // single loads and stores
        if ((first >> 4) & 1u) {
            const bool register_offset = (first & 0x0080u) == 0 && (second & 0x0FC0u) == 0 && rn != 15;
            if (rt == 15 && (first & 0x0060u) != 0x0040u) return fixed(1);  // PLD, PLI (hints)
            return load(rt, rn, register_offset ? rm : kNoRegister);
        }
        const bool immediate = (first & 0x0080u) != 0 || (second & 0x0800u) != 0;
        return store(immediate, rn, immediate ? kNoRegister : rm);
    }
    if ((first & 0xF800u) == 0xF000u && (second & 0x8000u) != 0) {
        if ((second & 0x5000u) != 0) return fixed(1 + kRefill);  // B.W, BL
        if (((first >> 6) & 0xEu) == 0xEu) return fixed(1);       // MSR, MRS, hints, barriers
        ThumbCost c = fixed(1 + kRefill);                         // B<cond>.W
        c.conditional_branch = true;
        return c;
    }
    if ((first & 0xFFF0u) == 0xFB00u) return fixed((second & 0xF0F0u) == 0xF000u ? 1u : 2u);  // MUL; MLA, MLS
    if ((first & 0xFF80u) == 0xFB80u) {
        const unsigned op1 = (first >> 4) & 7u;
        if (op1 == 1 || op1 == 3) return fixed(7);  // SDIV, UDIV: 2 to 12
        if (op1 == 0 || op1 == 2) return fixed(4);  // SMULL, UMULL: 3 to 5
        return fixed(5);                            // SMLAL, UMLAL: 4 to 7
    }
    return fixed(1);
}

bool uses(const ThumbCost& c, int reg) { return reg != kNoRegister && (c.base == reg || c.index == reg); }

}  // namespace

unsigned data_access_extra(Core core, Region region, const MemoryTiming& timing) {
    if (core != Core::arm7tdmi) return 0;
    switch (region) {
        case Region::flash: return timing.flash_wait_states;
        case Region::peripheral: return 1;
        case Region::sram: return 0;
    }
    return 0;
}

BlockCost block_cost(Core core, const std::uint8_t* code, std::uint32_t size, const MemoryTiming& code_timing) {
    BlockCost cost;
    cost.size = size;
    cost.cycles_before.push_back(0);
    std::uint32_t total = 0;
    std::uint32_t offset = 0;
    if (core == Core::arm7tdmi) {
        const unsigned fetch = 1u + code_timing.flash_wait_states;
        for (; offset + 4 <= size; offset += 4) {
            const std::uint32_t op = code_word(code + offset);
            const ArmCycles c = arm_cycles(op);
            total += c.fetches * fetch + c.data + c.internal;
            cost.cycles_before.push_back(total);
            cost.condition.push_back(static_cast<std::uint8_t>(op >> 28));
            cost.cycles_if_skipped.push_back(static_cast<std::uint8_t>(fetch));  // 1S [6.17]
        }
        cost.endless = size == 4 && code_word(code) == 0xEAFFFFFEu;  // b .
        return cost;
    }
    ThumbCost previous;  // the instruction before, for pipelining
    bool last_conditional_branch = false;
    while (offset + 2 <= size) {
        const std::uint16_t first = code_half(code + offset);
        ThumbCost c;
        if (thumb_length(first) == 4 && offset + 4 <= size) {
            c = thumb32(first, code_half(code + offset + 2));
            offset += 4;
        } else {
            c = thumb16(first);
            offset += 2;
        }
        // A single load pipelines into the next single load or store, unless its result
        // forms that one's address [3.3.2].
        const bool after_load = previous.access == ThumbCost::Access::load && !uses(c, previous.loaded);
        if (after_load && (c.access == ThumbCost::Access::load || c.access == ThumbCost::Access::store_register))
            c.cycles = std::max(1u, c.cycles - 1u);
        total += c.cycles;
        cost.cycles_before.push_back(total);
        last_conditional_branch = c.conditional_branch;
        previous = c;
    }
    if (last_conditional_branch) cost.untaken_saving = kRefill;
    cost.endless = size == 2 && code_half(code) == 0xE7FEu;  // b .
    return cost;
}

bool FlashAccelerator::touch(std::uint32_t line) {
    auto found = std::find(lines_.begin(), lines_.end(), line);
    const bool hit = found != lines_.end();
    if (!hit) found = lines_.end() - 1;  // the least recently used goes
    std::rotate(lines_.begin(), found, found + 1);
    lines_[0] = line;
    return hit;
}

unsigned FlashAccelerator::fetch_lines(std::uint32_t first, std::uint32_t last, bool sequential,
                                      unsigned access_cycles) {
    const bool hit = touch(first);
    for (std::uint32_t line = first + 1; line <= last; ++line) touch(line);  // prefetched in turn
    return hit || sequential || access_cycles == 0 ? 0u : access_cycles - 1u;
}

unsigned FlashAccelerator::data_read(std::uint32_t address, unsigned access_cycles) {
    return touch(address / kLineBytes) || access_cycles == 0 ? 0u : access_cycles - 1u;
}

}  // namespace sim::emu
