// Telling a stack overflow from other faults: the stack pointer or the faulting access in
// the unmapped guard below a stack, and nothing else.
#include <gtest/gtest.h>

#include "sim/emu/stack_guard.h"

namespace {

using sim::emu::Outcome;
using sim::emu::StackUse;

// The LPC17xx's layout: a 512-byte main stack at the bottom of SRAM; and the SAM7X's user
// stack under its IRQ stack.
const std::vector<StackUse> kLpcStacks = {{"main", 0x10000000u, 0x10000200u, 0}};
const std::vector<StackUse> kSam7xStacks = {{"user", 0x00200000u, 0x00200400u, 0},
                                            {"IRQ", 0x00200400u, 0x00200480u, 0}};

Outcome fault_at(std::uint32_t address) {
    char text[96];
    std::snprintf(text, sizeof text, "write to unmapped memory at 0x%08X (32-bit, value 0x00000020) at PC 0x00007A30",
                  address);
    return {Outcome::Kind::fault, text};
}

TEST(StackGuard, ReadsTheFaultAddressFromTheMessage) {
    EXPECT_EQ(sim::emu::fault_address(fault_at(0x0FFFFEA4u).message), 0x0FFFFEA4u);
    EXPECT_EQ(sim::emu::fault_address("instruction fetch from unmapped memory at 0x00000000 (16-bit)"), 0u);
    EXPECT_EQ(sim::emu::fault_address("a branch to itself outside the idle loop"), std::nullopt);
}

TEST(StackGuard, FindsOverflowsAndNothingElse) {
    struct Case {
        const char* what;
        const std::vector<StackUse>* stacks;
        Outcome outcome;
        std::uint32_t sp;
        const char* stack;  // nullptr: no overflow
        std::uint32_t below;
    };
    const Case cases[] = {
        {"a frame set up below the bottom", &kLpcStacks, fault_at(0x0FFFFEA4u), 0x0FFFFEA0u, "main", 0x160},
        {"a push from the bottom word", &kLpcStacks, fault_at(0x0FFFFFF8u), 0x10000004u, "main", 8},
        {"the SAM7X user stack", &kSam7xStacks, fault_at(0x001FFF00u), 0x001FFF00u, "user", 0x100},
        {"a frame just past the guard", &kLpcStacks, fault_at(0x0FFFEFF0u), 0x0FFFEFF0u, nullptr, 0},
        {"a stray pointer while the stack is fine", &kLpcStacks, fault_at(0x0FFFFF00u), 0x10000180u, nullptr, 0},
        {"a fault far from any stack", &kLpcStacks, fault_at(0x40000000u), 0x10000100u, nullptr, 0},
        {"a run that ended well", &kLpcStacks, {Outcome::Kind::stopped, "idle"}, 0x0FFFFEA0u, nullptr, 0},
        {"a run that hit its limit", &kLpcStacks, {Outcome::Kind::limit, "limit"}, 0x0FFFFEA0u, nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto overflow = sim::emu::find_stack_overflow(c.outcome, *c.stacks, c.sp, "tftlcd_write_pixel+0x10");
        if (!c.stack) {
            EXPECT_FALSE(overflow) << c.what;
            continue;
        }
        ASSERT_TRUE(overflow) << c.what;
        EXPECT_EQ(overflow->stack, c.stack) << c.what;
        EXPECT_EQ(overflow->below, c.below) << c.what;
        const std::string line = sim::emu::describe(*overflow);
        EXPECT_NE(line.find("stack overflow"), std::string::npos) << line;
        EXPECT_NE(line.find("tftlcd_write_pixel"), std::string::npos) << line;
        EXPECT_NE(line.find("STACK_SIZE"), std::string::npos) << line;
    }
}

}  // namespace
