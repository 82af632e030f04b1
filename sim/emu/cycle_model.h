// CPU cycles of the two boards' cores, from their manuals. A translated block gets a static
// cost (block_cost); what only the run can tell — where a load or store went, whether a
// condition held, whether a branch was taken, whether the flash line was buffered — is added
// by the emulator through the functions below. Every rule names its source:
//
// [ARM7]  ARM7TDMI Technical Reference Manual (ARM DDI 0210C), chapter 6 "Instruction Cycle
//         Timings": 6.2 branch, 6.4 branch and exchange, 6.5 data operations, 6.6 multiply,
//         6.7 load register, 6.8 store register, 6.9 load multiple, 6.10 store multiple,
//         6.11 data swap, 6.12 software interrupt, 6.17 unexecuted instructions; chapter 3
//         "Memory Interface", 3.3 bus cycle types (N, S, I).
// [SAM7X] AT91SAM7X datasheet (Atmel 6120): "Embedded Flash Controller (EFC)", read
//         operations and MC_FMR.FWS (FWS = 1: two cycles a flash read); the internal SRAM
//         is single-cycle; the peripherals (user and system controller) sit behind the
//         peripheral bridge (APB), two cycles an access.
// [M3]    Cortex-M3 Technical Reference Manual (ARM DDI 0337I), 3.3.1 Table 3-1
//         "Cortex-M3 instruction set summary" and 3.3.2 "Load/store timings"; P, the
//         pipeline refill of a taken branch, is 2 as in DDI 0337E 18.2 Table 18-1 ("if
//         branch taken, pipeline reloads (two cycles are added)").
// [LPC]   LPC17xx user manual (UM10360 rev. 3), chapter 5 "Flash accelerator": 128-bit
//         flash lines, an array of eight line buffers, sequential fetches prefetched, a
//         fetch or data read of a line neither buffered nor prefetched stalls the CPU for
//         the flash access; FLASHCFG.FLASHTIM (bits 15:12) = flash access cycles - 1.
//
// ARM7TDMI, per instruction: each S or N cycle that fetches an instruction costs one
// access to the memory holding the code (1 + FWS in the SAM7X flash, 1 in SRAM); each I
// cycle costs 1; each data cycle is charged as SRAM (1) in the block and corrected by
// data_access_extra once its address is known.
//   data processing   1S (+1I with a register-given shift); writing the PC 2S+1N  [ARM7 6.5]
//   MUL / MLA         1S+mI / 1S+(m+1)I; long: 1S+(m+1)I / 1S+(m+2)I, m taken as 2 [ARM7 6.6]
//   LDR               1S+1N+1I; into the PC 2S+2N+1I                            [ARM7 6.7]
//   STR               2N (one fetch, one data write)                           [ARM7 6.8]
//   LDM               nS+1N+1I; with the PC (n+1)S+2N+1I                       [ARM7 6.9]
//   STM               (n-1)S+2N                                               [ARM7 6.10]
//   SWP               1S+2N+1I                                                [ARM7 6.11]
//   B, BL, BX, SWI    2S+1N (three fetches)                        [ARM7 6.2, 6.4, 6.12]
//   MSR, MRS          1S
//   failed condition  1S (one fetch): ArmInstruction::cycles_if_skipped        [ARM7 6.17]
// Cortex-M3, per instruction (zero-wait memory; the LPC17xx flash stalls come from
// FlashAccelerator):
//   data processing, MUL, IT, hints   1; writing the PC 1+P                 [M3 Table 3-1]
//   MLA, MLS 2; UMULL, SMULL 4 (3 to 5); UMLAL, SMLAL 5 (4 to 7); SDIV, UDIV 7 (2 to 12):
//   the data-dependent ones at a middle figure                             [M3 Table 3-1]
//   B, BL, BX, BLX 1+P; B<cond>, CBZ, CBNZ 1+P taken, 1 not taken          [M3 Table 3-1]
//   LDR (any single load) 2; 1 right after a single load whose result does not form its
//   address (pipelined); into the PC 2+3                                        [M3 3.3.2]
//   STR with an immediate offset 1 (the write buffer takes the data phase)      [M3 3.3.2]
//   STR with a register offset 2; 1 right after a single load                   [M3 3.3.2]
//   nothing pipelines after a store; LDRD, STRD 3 and never pipelined           [M3 3.3.2]
//   LDM, STM, PUSH, POP 1+N; loading the PC 1+N+P; TBB, TBH 6        [M3 Table 3-1, 3.3.2]
// Not modelled: the extra cycle of a load or store whose address comes from the data
// operation just before it, and of a literal load contending with the fetch [M3 3.3.2];
// an M3 instruction in an IT block whose condition fails is counted as executed.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sim::emu {

enum class Core { arm7tdmi, cortex_m3 };

// Where a data access goes.
enum class Region { sram, flash, peripheral };

// The cycles of one access to each memory, as the board's buses give them.
struct MemoryTiming {
    unsigned flash_wait_states = 0;  // SAM7X: MC_FMR.FWS; 0 for code in SRAM
};

// Cycles a data access costs beyond the one SRAM cycle the block already charged.
// SAM7X: a flash read 1 + FWS, a peripheral access 2 [SAM7X]. LPC17xx: the GPIO, SysTick
// and system control answer in one cycle (AHB, private peripheral bus); its flash reads
// are the FlashAccelerator's.
unsigned data_access_extra(Core core, Region region, const MemoryTiming& timing);

// ARM condition field (bits 31:28) against the flags N, Z, C, V (bits 3:0 of `nzcv`).
constexpr bool condition_holds(unsigned condition, unsigned nzcv) {
    const bool n = (nzcv >> 3) & 1u, z = (nzcv >> 2) & 1u, c = (nzcv >> 1) & 1u, v = nzcv & 1u;
    switch (condition & 0xFu) {
        case 0x0: return z;
        case 0x1: return !z;
        case 0x2: return c;
        case 0x3: return !c;
        case 0x4: return n;
        case 0x5: return !n;
        case 0x6: return v;
        case 0x7: return !v;
        case 0x8: return c && !z;
        case 0x9: return !c || z;
        case 0xA: return n == v;
        case 0xB: return n != v;
        case 0xC: return !z && n == v;
        case 0xD: return z || n != v;
        default: return true;  // AL (and the unconditional space)
    }
}

// Per condition, bit `nzcv` set where it holds: the block hook judges a condition with
// one look-up.
inline constexpr std::array<std::uint16_t, 16> kConditionTable = [] {
    std::array<std::uint16_t, 16> table{};
    for (unsigned condition = 0; condition < 16; ++condition)
        for (unsigned nzcv = 0; nzcv < 16; ++nzcv)
            if (condition_holds(condition, nzcv)) table[condition] = static_cast<std::uint16_t>(table[condition] | (1u << nzcv));
    return table;
}();
static_assert(kConditionTable[0xE] == 0xFFFF && kConditionTable[0x0] == 0xF0F0 && kConditionTable[0x1] == 0x0F0F);

// ARM condition field (bits 31:28) against the CPSR flags.
inline bool condition_passed(unsigned condition, std::uint32_t cpsr) {
    return (kConditionTable[condition & 0xFu] >> (cpsr >> 28)) & 1u;
}

struct BlockCost {
    // cycles_before[i]: cycles of instructions 0..i-1; the last entry is the block's total.
    std::vector<std::uint32_t> cycles_before;
    // ARM7TDMI: each instruction's condition field, and what it costs if the condition fails.
    std::vector<std::uint8_t> condition;
    std::vector<std::uint8_t> cycles_if_skipped;
    // Cortex-M3: the block ends in a conditional branch (B<cond>, CBZ, CBNZ) charged as
    // taken; when the run falls through to the next instruction, these cycles come off.
    std::uint32_t untaken_saving = 0;
    std::uint32_t size = 0;  // bytes
    bool endless = false;    // one branch to itself: an endless empty loop
    std::uint32_t instructions() const { return static_cast<std::uint32_t>(cycles_before.size()) - 1u; }
    std::uint32_t total() const { return cycles_before.back(); }
};

// `code` holds the block's `size` bytes; `code_timing` is the timing of the memory the block
// is fetched from.
BlockCost block_cost(Core core, const std::uint8_t* code, std::uint32_t size, const MemoryTiming& code_timing);

// LPC17xx flash accelerator [LPC]: eight buffers of 128-bit lines, least recently used
// replaced (the manual leaves the strategy open: model's choice). A sequential fetch into
// the next line finds it prefetched; a jump to, or a data read of, a line not buffered
// stalls for the flash access (FLASHTIM + 1 cycles) less the one cycle the core already
// counts for it.
class FlashAccelerator {
public:
    static constexpr std::uint32_t kLineBytes = 16;
    static constexpr unsigned kBuffers = 8;

    // The stall of a block fetched from `address` onwards (`bytes` long): `sequential`
    // when it follows the previous block in the flash without a jump.
    unsigned fetch(std::uint32_t address, std::uint32_t bytes, bool sequential, unsigned access_cycles) {
        // The same lines fetched last (a loop running again): buffered, and touching them in
        // turn leaves the buffers as they are.
        const std::uint32_t first = address / kLineBytes;
        const std::uint32_t last = (address + (bytes > 0 ? bytes : 1u) - 1u) / kLineBytes;
        if (last - first < kBuffers) {
            bool again = true;
            for (std::uint32_t i = 0; i <= last - first && again; ++i) again = lines_[i] == last - i;
            if (again) return 0;
        }
        return fetch_lines(first, last, sequential, access_cycles);
    }
    // The stall of a data read of the flash at `address`.
    unsigned data_read(std::uint32_t address, unsigned access_cycles);
    void invalidate() { lines_.fill(kEmpty); }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    bool touch(std::uint32_t line);  // true if it was buffered; it becomes the most recent
    unsigned fetch_lines(std::uint32_t first, std::uint32_t last, bool sequential, unsigned access_cycles);
    std::array<std::uint32_t, kBuffers> lines_{kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
};

// A little-endian word and half-word of code, at any alignment.
inline std::uint32_t code_word(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::uint16_t code_half(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Length in bytes of the Thumb instruction whose first half-word is `first`.
constexpr unsigned thumb_length(std::uint16_t first) {
    return (first >> 11) >= 0x1D ? 4u : 2u;
}

}  // namespace sim::emu
