#include "sim/emu/instruction_effects.h"

#include <bit>

namespace sim::emu {

namespace {

constexpr std::uint16_t bit(unsigned reg) { return static_cast<std::uint16_t>(1u << (reg & 0xFu)); }
constexpr std::uint16_t kAll = 0xFFFF;


InstructionEffects plain(std::uint16_t writes, bool sets_flags) {
    InstructionEffects e;
    e.writes = writes;
    e.sets_flags = sets_flags;
    return e;
}

// An access through base +/- immediate, pre- or post-indexed, with or without write-back.
DataAccess immediate_access(DataAccess::Kind kind, unsigned size, unsigned base, std::int32_t offset, bool indexed) {
    DataAccess a;
    a.kind = kind;
    a.size = static_cast<std::uint8_t>(size);
    a.count = 1;
    a.base = static_cast<std::int8_t>(base);
    a.offset = offset;
    a.indexed = indexed;
    a.computable = true;
    return a;
}

DataAccess register_access(DataAccess::Kind kind, unsigned size, unsigned base, unsigned index, unsigned shift,
                           bool subtract, bool indexed) {
    DataAccess a = immediate_access(kind, size, base, 0, indexed);
    a.index = static_cast<std::int8_t>(index);
    a.shift = static_cast<std::uint8_t>(shift);
    a.subtract = subtract;
    return a;
}

// LDM/STM: `increment`, `before` as the P and U bits give them; the lowest address is
// base + offset.
DataAccess multiple_access(bool load, unsigned base, unsigned registers, bool increment, bool before) {
    const auto n = static_cast<std::int32_t>(std::popcount(registers));
    std::int32_t lowest = increment ? (before ? 4 : 0) : (before ? -4 * n : -4 * n + 4);
    DataAccess a = immediate_access(load ? DataAccess::Kind::load : DataAccess::Kind::store, 4, base, lowest, true);
    a.count = static_cast<std::uint8_t>(n);
    return a;
}

DataAccess unknown_access() {
    DataAccess a;
    a.kind = DataAccess::Kind::unknown;
    a.size = 0;
    a.count = 0;
    return a;
}

// ---- ARM (ARMv4T) ----

InstructionEffects arm(std::uint32_t op) {
    const unsigned rn = (op >> 16) & 0xFu, rd = (op >> 12) & 0xFu;
    const bool load = (op >> 20) & 1u;
    const bool s = (op >> 20) & 1u;
    InstructionEffects e;
    if ((op & 0x0FFFFFF0u) == 0x012FFF10u) return plain(bit(15), false);  // BX
    switch ((op >> 25) & 7u) {
        case 0: {
            if ((op & 0x0FC000F0u) == 0x00000090u) return plain(bit(rn), s);  // MUL, MLA: Rd is 19:16
            if ((op & 0x0F8000F0u) == 0x00800090u) return plain(bit(rn) | bit(rd), s);  // long multiplies
            if ((op & 0x0FB00FF0u) == 0x01000090u) {  // SWP: a load and a store
                e = plain(bit(rd), false);
                e.access = unknown_access();
                return e;
            }
            if ((op & 0x0E000090u) == 0x00000090u && (op & 0x60u) != 0) {  // LDRH, STRH, LDRSB, LDRSH
                const bool pre = (op >> 24) & 1u, up = (op >> 23) & 1u, immediate = (op >> 22) & 1u;
                const bool writeback = !pre || ((op >> 21) & 1u);
                const unsigned size = ((op >> 5) & 3u) == 2u ? 1u : 2u;  // SB: 1, H and SH: 2
                const DataAccess::Kind kind = load ? DataAccess::Kind::load : DataAccess::Kind::store;
                e = plain(static_cast<std::uint16_t>((load ? bit(rd) : 0u) | (writeback ? bit(rn) : 0u)), false);
                if (immediate) {
                    const auto imm = static_cast<std::int32_t>(((op >> 4) & 0xF0u) | (op & 0xFu));
                    e.access = immediate_access(kind, size, rn, up ? imm : -imm, pre);
                } else {
                    e.access = register_access(kind, size, rn, op & 0xFu, 0, !up, pre);
                }
                return e;
            }
            if ((op & 0x0FB000F0u) == 0x01000000u) return plain(bit(rd), false);              // MRS
            if ((op & 0x0DB0F000u) == 0x0120F000u) return plain(0, true);                    // MSR
            if ((op & 0x0E000090u) == 0x00000090u) return plain(kAll, true);                 // other extension space
            [[fallthrough]];
        }
        case 1: {
            if ((op & 0x0DB0F000u) == 0x0120F000u) return plain(0, true);  // MSR immediate
            const bool test_only = ((op >> 23) & 3u) == 2u;                // TST, TEQ, CMP, CMN
            return plain(test_only ? 0 : bit(rd), s || test_only);
        }
        case 2:
        case 3: {
            if (((op >> 25) & 1u) && ((op >> 4) & 1u)) return plain(kAll, true);  // media / undefined space
            const bool pre = (op >> 24) & 1u, up = (op >> 23) & 1u, byte = (op >> 22) & 1u;
            const bool writeback = !pre || ((op >> 21) & 1u);
            const DataAccess::Kind kind = load ? DataAccess::Kind::load : DataAccess::Kind::store;
            e = plain(static_cast<std::uint16_t>((load ? bit(rd) : 0u) | (writeback ? bit(rn) : 0u)), false);
            const unsigned size = byte ? 1u : 4u;
            if ((op >> 25) & 1u) {
                const unsigned amount = (op >> 7) & 0x1Fu, type = (op >> 5) & 3u;
                e.access = register_access(kind, size, rn, op & 0xFu, amount, !up, pre);
                e.access.computable = type == 0;  // LSL only; other shifts: not decoded
            } else {
                const auto imm = static_cast<std::int32_t>(op & 0xFFFu);
                e.access = immediate_access(kind, size, rn, up ? imm : -imm, pre);
            }
            return e;
        }
        case 4: {
            const unsigned list = op & 0xFFFFu;
            const bool writeback = (op >> 21) & 1u;
            e = plain(static_cast<std::uint16_t>((load ? list : 0u) | (writeback ? bit(rn) : 0u)), false);
            if ((op >> 22) & 1u) e.writes = kAll;  // user-bank or CPSR-restoring forms
            e.access = multiple_access(load, rn, list, (op >> 23) & 1u, (op >> 24) & 1u);
            return e;
        }
        case 5: {  // B, BL: PC + 8 + the signed word offset
            e = plain(static_cast<std::uint16_t>(bit(15) | (((op >> 24) & 1u) ? bit(14) : 0u)), false);
            e.direct_branch = true;
            e.branch_offset = 8 + static_cast<std::int32_t>(op << 8) / 64;
            return e;
        }
        default: {
            e = plain(kAll, true);  // SWI, coprocessor
            if (((op >> 25) & 7u) == 6u) e.access = unknown_access();  // LDC, STC
            return e;
        }
    }
}

// ---- Thumb-2 (Cortex-M3) ----

InstructionEffects thumb16(std::uint16_t op) {
    const unsigned lo0 = op & 7u, lo3 = (op >> 3) & 7u, lo6 = (op >> 6) & 7u, hi8 = (op >> 8) & 7u;
    InstructionEffects e;
    switch (op >> 11) {
        case 0x00: case 0x01: case 0x02: case 0x03:  // shifts by an immediate, ADD, SUB
            return plain(bit(lo0), true);
        case 0x04: case 0x06: case 0x07: return plain(bit(hi8), true);  // MOV, ADD, SUB immediate
        case 0x05: return plain(0, true);                              // CMP immediate
        case 0x08:
            if ((op & 0xFC00u) == 0x4000u) {  // data processing on registers
                const unsigned opcode = (op >> 6) & 0xFu;
                const bool test_only = opcode == 8 || opcode == 10 || opcode == 11;  // TST, CMP, CMN
                return plain(test_only ? 0 : bit(lo0), true);
            }
            if ((op & 0xFF00u) == 0x4700u)  // BX, BLX
                return plain(static_cast<std::uint16_t>(bit(15) | ((op & 0x80u) ? bit(14) : 0u)), false);
            {
                const unsigned rd = ((op >> 4) & 8u) | lo0;
                const unsigned opcode = (op >> 8) & 3u;
                if (opcode == 1) return plain(0, true);  // CMP high registers
                return plain(bit(rd), false);           // ADD, MOV high registers
            }
        case 0x09:  // LDR literal
            e = plain(bit(hi8), false);
            e.access = immediate_access(DataAccess::Kind::load, 4, 15, static_cast<std::int32_t>((op & 0xFFu) * 4u), true);
            e.access.computable = false;  // the PC's alignment: a literal needs no address here
            return e;
        case 0x0A: case 0x0B: {  // register offset
            const unsigned opcode = (op >> 9) & 7u;
            static constexpr std::uint8_t kSize[8] = {4, 2, 1, 1, 4, 2, 1, 2};
            const bool store = opcode < 3;
            e = plain(store ? 0 : bit(lo0), false);
            e.access = register_access(store ? DataAccess::Kind::store : DataAccess::Kind::load, kSize[opcode], lo3, lo6,
                                       0, false, true);
            return e;
        }
        case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10: case 0x11: {  // immediate offset
            const bool load = (op >> 11) & 1u;
            const unsigned size = (op >> 12) == 6 ? 4u : (op >> 12) == 7 ? 1u : 2u;
            e = plain(load ? bit(lo0) : 0, false);
            e.access = immediate_access(load ? DataAccess::Kind::load : DataAccess::Kind::store, size, lo3,
                                        static_cast<std::int32_t>(((op >> 6) & 0x1Fu) * size), true);
            return e;
        }
        case 0x12: case 0x13: {  // SP-relative
            const bool load = (op >> 11) & 1u;
            e = plain(load ? bit(hi8) : 0, false);
            e.access = immediate_access(load ? DataAccess::Kind::load : DataAccess::Kind::store, 4, 13,
                                        static_cast<std::int32_t>((op & 0xFFu) * 4u), true);
            return e;
        }
        case 0x14: case 0x15: return plain(bit(hi8), false);  // ADR, ADD Rd, SP
        case 0x16: case 0x17: {                              // miscellaneous
            if ((op & 0xFF00u) == 0xB000u) return plain(bit(13), false);                 // ADD, SUB SP
            if ((op & 0xF500u) == 0xB100u) return plain(bit(15), false);                 // CBZ, CBNZ
            if ((op & 0xFF00u) == 0xB200u || (op & 0xFF00u) == 0xBA00u) return plain(bit(lo0), false);  // extend, REV
            if ((op & 0xFE00u) == 0xB400u) {                                             // PUSH
                const unsigned list = (op & 0xFFu) | ((op & 0x100u) ? 0x4000u : 0u);
                e = plain(bit(13), false);
                e.access = multiple_access(false, 13, list, false, true);
                return e;
            }
            if ((op & 0xFE00u) == 0xBC00u) {  // POP
                const unsigned list = (op & 0xFFu) | ((op & 0x100u) ? 0x8000u : 0u);
                e = plain(static_cast<std::uint16_t>(list | bit(13)), false);
                e.access = multiple_access(true, 13, list, true, false);
                return e;
            }
            if ((op & 0xFF00u) == 0xBF00u) return plain(0, false);  // IT, hints
            return plain(kAll, true);
        }
        case 0x18: case 0x19: {  // STM, LDM
            const bool load = (op >> 11) & 1u;
            const unsigned list = op & 0xFFu;
            const bool writeback = !load || (list & bit(hi8)) == 0;
            e = plain(static_cast<std::uint16_t>((load ? list : 0u) | (writeback ? bit(hi8) : 0u)), false);
            e.access = multiple_access(load, hi8, list, true, false);
            return e;
        }
        case 0x1A: case 0x1B:  // B<cond>, SVC, UDF
            if ((op & 0x0F00u) >= 0x0E00u) return plain(kAll, true);
            return plain(bit(15), false);
        case 0x1C: return plain(bit(15), false);  // B
        default: return plain(kAll, true);
    }
}

InstructionEffects thumb32(std::uint16_t first, std::uint16_t second) {
    const unsigned rn = first & 0xFu, rt = (second >> 12) & 0xFu;
    const bool load = (first >> 4) & 1u;
    InstructionEffects e;
    if ((first & 0xFE40u) == 0xE800u && (((first >> 7) & 3u) == 1u || ((first >> 7) & 3u) == 2u)) {  // LDM, STM
        const bool writeback = (first >> 5) & 1u;
        e = plain(static_cast<std::uint16_t>((load ? second : 0u) | (writeback ? bit(rn) : 0u)), false);
        e.access = multiple_access(load, rn, second, ((first >> 7) & 3u) == 1u, ((first >> 7) & 3u) == 2u);
        return e;
    }
    if ((first & 0xFE40u) == 0xE840u && (first & 0x0120u) != 0) {  // LDRD, STRD (immediate)
        const bool pre = (first >> 8) & 1u, up = (first >> 7) & 1u, writeback = (first >> 5) & 1u;
        const unsigned rt2 = (second >> 8) & 0xFu;
        e = plain(static_cast<std::uint16_t>((load ? bit(rt) | bit(rt2) : 0u) | (writeback ? bit(rn) : 0u)), false);
        const auto imm = static_cast<std::int32_t>((second & 0xFFu) * 4u);
        e.access = immediate_access(load ? DataAccess::Kind::load : DataAccess::Kind::store, 4, rn, up ? imm : -imm, pre);
        e.access.count = 2;
        e.access.computable = rn != 15;
        return e;
    }
    if ((first & 0xFE00u) == 0xE800u) {  // LDREX, STREX, TBB, TBH and the rest of the space
        e = plain(kAll, true);
        e.access = unknown_access();
        return e;
    }
    if ((first & 0xFE00u) == 0xF800u) {  // single loads and stores, and hints
        const unsigned size_field = (first >> 5) & 3u;
        if (size_field == 3u) return plain(kAll, true);
        const unsigned size = 1u << size_field;
        if (load && rt == 15 && size != 4) return plain(0, false);  // PLD, PLI
        const DataAccess::Kind kind = load ? DataAccess::Kind::load : DataAccess::Kind::store;
        e = plain(load ? bit(rt) : 0, false);
        if (rn == 15) {  // literal
            e.access = immediate_access(kind, size, 15, 0, true);
            e.access.computable = false;
            return e;
        }
        if (first & 0x80u) {  // imm12
            e.access = immediate_access(kind, size, rn, static_cast<std::int32_t>(second & 0xFFFu), true);
            return e;
        }
        if (second & 0x800u) {  // imm8: P U W
            const bool pre = (second >> 10) & 1u, up = (second >> 9) & 1u, writeback = (second >> 8) & 1u;
            const auto imm = static_cast<std::int32_t>(second & 0xFFu);
            if (writeback) e.writes = static_cast<std::uint16_t>(e.writes | bit(rn));
            e.access = immediate_access(kind, size, rn, up ? imm : -imm, pre);
            return e;
        }
        if ((second & 0x0FC0u) == 0) {  // register offset, LSL #0-3
            e.access = register_access(kind, size, rn, second & 0xFu, (second >> 4) & 3u, false, true);
            return e;
        }
        e = plain(kAll, true);
        e.access = unknown_access();
        return e;
    }
    if ((first & 0xF800u) == 0xF000u && (second & 0x8000u) != 0) {
        if ((second & 0x5000u) == 0x5000u) return plain(static_cast<std::uint16_t>(bit(14) | bit(15)), false);  // BL
        if ((second & 0x5000u) == 0x1000u) return plain(bit(15), false);                                     // B.W
        if ((first & 0x0380u) != 0x0380u) return plain(bit(15), false);                                     // B<cond>.W
        // MSR, MRS, hints, barriers: MRS writes Rd (11:8); MSR the flags.
        return plain(bit((second >> 8) & 0xFu), true);
    }
    if ((first & 0xEC00u) == 0xEC00u) {  // coprocessor space: none on this core
        e = plain(kAll, true);
        e.access = unknown_access();
        return e;
    }
    // Data processing, multiplies, divides, bit fields: the destinations sit in 11:8 (and
    // 15:12 for the long multiplies); both are taken, and the flags, to be safe.
    return plain(static_cast<std::uint16_t>(bit((second >> 8) & 0xFu) | bit(rt)), true);
}

}  // namespace

std::vector<InstructionEffects> instruction_effects(Core core, const std::uint8_t* code, std::uint32_t size) {
    std::vector<InstructionEffects> out;
    std::uint32_t offset = 0;
    if (core == Core::arm7tdmi) {
        for (; offset + 4 <= size; offset += 4) {
            const std::uint32_t op = code_word(code + offset);
            InstructionEffects e = arm(op);
            e.offset = static_cast<std::uint16_t>(offset);
            e.length = 4;
            e.condition = static_cast<std::uint8_t>(op >> 28);
            if (e.condition == 0xF) e.condition = 0xE;  // the unconditional space
            out.push_back(e);
        }
        return out;
    }
    // IT blocks: up to four instructions under the condition and its inverse, as the
    // mask's bits say [ARMv7-M ARM, A7.7.38].
    unsigned it_condition = 0, it_mask = 0;
    while (offset + 2 <= size) {
        const std::uint16_t first = code_half(code + offset);
        InstructionEffects e;
        if (thumb_length(first) == 4 && offset + 4 <= size) {
            e = thumb32(first, code_half(code + offset + 2));
            e.length = 4;
        } else {
            e = thumb16(first);
            e.length = 2;
        }
        e.offset = static_cast<std::uint16_t>(offset);
        if (it_mask != 0) {
            e.condition = static_cast<std::uint8_t>(it_condition);
            if ((it_mask & 0x7u) == 0) {
                it_mask = 0;  // that was the last
            } else {
                // The next instruction's condition takes its low bit from the mask.
                it_condition = (it_condition & 0xEu) | ((it_mask >> 3) & 1u);
                it_mask = (it_mask << 1) & 0xFu;
            }
        }
        if ((first & 0xFF00u) == 0xBF00u && (first & 0xFu) != 0) {  // IT
            it_condition = (first >> 4) & 0xFu;
            it_mask = first & 0xFu;
        }
        out.push_back(e);
        offset += e.length;
    }
    return out;
}

}  // namespace sim::emu
