// The register-access helper: the only way board code touches the chip.
//
// On the chip every call is one volatile access or one instruction. In the host build the
// same calls go to the simulated MCU (board/host), so the same pin code runs on the PC.
#pragma once

#include <stdint.h>

namespace hw {

#if defined(TFT32_HOST)

uint32_t read32(uint32_t address);
void write32(uint32_t address, uint32_t value);
// One no-op instruction (the write-strobe pause).
void nop();
// One pass of a busy-wait loop; the loop itself stays in the caller.
void busy_pass();

#else

inline uint32_t read32(uint32_t address) {
    return *reinterpret_cast<volatile uint32_t*>(address);
}
inline void write32(uint32_t address, uint32_t value) {
    *reinterpret_cast<volatile uint32_t*>(address) = value;
}
inline void nop() { __asm__ volatile("nop"); }
// An empty asm with a memory clobber: the optimiser must keep every pass of the loop.
inline void busy_pass() { __asm__ volatile("" ::: "memory"); }

#endif

// A memory-mapped 32-bit register at a fixed address.
template <uint32_t Address>
struct Register {
    static constexpr uint32_t address = Address;
    static uint32_t read() { return read32(Address); }
    static void write(uint32_t value) { write32(Address, value); }
};

// Mask of the pins First..Last inclusive.
template <unsigned First, unsigned Last>
constexpr uint32_t pin_range() {
    static_assert(First <= Last && Last < 32, "pin range within a 32-bit port");
    return (Last == 31 ? 0xFFFFFFFFu : ((1u << (Last + 1)) - 1u)) & ~((1u << First) - 1u);
}

template <unsigned Pin>
constexpr uint32_t pin() {
    static_assert(Pin < 32, "pin within a 32-bit port");
    return 1u << Pin;
}

}  // namespace hw
