#include "sim/emu/stack_guard.h"

#include <cstdlib>

namespace sim::emu {

std::optional<std::uint32_t> fault_address(const std::string& message) {
    const std::size_t at = message.find(" at 0x");
    if (at == std::string::npos) return std::nullopt;
    const char* digits = message.c_str() + at + 6;
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits, &end, 16);
    if (end == digits || end - digits > 8) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

namespace {
constexpr std::uint32_t kLargestPush = 16 * 4;

// How far `address` lies below `bottom` inside the guard, if it does.
std::optional<std::uint32_t> in_guard(std::uint32_t address, std::uint32_t bottom) {
    if (address >= bottom || bottom - address > kStackGuardBytes) return std::nullopt;
    return bottom - address;
}
}  // namespace

std::optional<StackOverflow> find_stack_overflow(const Outcome& outcome, const std::vector<StackUse>& stacks,
                                                 std::uint32_t sp, const std::string& where) {
    if (outcome.kind != Outcome::Kind::fault) return std::nullopt;
    const std::optional<std::uint32_t> access = fault_address(outcome.message);
    for (const StackUse& stack : stacks) {
        if (stack.size() == 0) continue;
        std::optional<std::uint32_t> below = in_guard(sp, stack.start);
        // A push that faults leaves the stack pointer in the stack: its first store, at most
        // 16 words down, is below.
        if (!below && access && sp >= stack.start && sp <= stack.end && sp - *access <= kLargestPush)
            below = in_guard(*access, stack.start);
        if (below) return StackOverflow{stack.name, stack.size(), *below, where};
    }
    return std::nullopt;
}

std::string describe(const StackOverflow& o) {
    return "stack overflow: the " + o.stack + " stack (" + std::to_string(o.size) + " bytes) ran out at PC " + o.where +
           ", " + std::to_string(o.below) + " bytes below its bottom; give the image a larger stack " +
           "(tft32_add_image(... STACK_SIZE n))";
}

}  // namespace sim::emu
