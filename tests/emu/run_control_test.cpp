// How a run ends: the first reason stands, and the limits end it with a message naming the
// limit and where it was reached.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sim/emu/run_control.h"

namespace {

using sim::emu::Outcome;
using sim::emu::RunControl;

sim::emu::Options limits(std::uint64_t instructions, int seconds) {
    sim::emu::Options o;
    o.instruction_limit = instructions;
    o.wall_clock_limit = std::chrono::seconds(seconds);
    return o;
}

TEST(RunControl, TheFirstReasonToStopStands) {
    RunControl control(limits(100, 10));
    control.begin(RunControl::Clock::now());
    EXPECT_FALSE(control.stopped());
    EXPECT_TRUE(control.stop(Outcome::Kind::fault, "first"));
    EXPECT_FALSE(control.stop(Outcome::Kind::stopped, "second")) << "the engine is asked to stop once";
    EXPECT_TRUE(control.stopped());
    EXPECT_EQ(control.outcome().kind, Outcome::Kind::fault);
    EXPECT_EQ(control.outcome().message, "first");
    // The next run starts clear.
    control.begin(RunControl::Clock::now());
    EXPECT_FALSE(control.stopped());
    EXPECT_TRUE(control.outcome().ok());
    EXPECT_TRUE(control.outcome().message.empty());
    EXPECT_TRUE(control.stop(Outcome::Kind::stopped, "returned"));
    EXPECT_TRUE(control.outcome().ok());
}

TEST(RunControl, TheInstructionLimitCountsFromTheStart) {
    RunControl control(limits(1000, 10));
    EXPECT_FALSE(control.over_instruction_limit(999));
    EXPECT_TRUE(control.over_instruction_limit(1000));
    EXPECT_TRUE(control.over_instruction_limit(5000));
    const std::string message = control.instruction_limit_message(1003, "main+0x10");
    EXPECT_NE(message.find("1003 instructions (the limit)"), std::string::npos) << message;
    EXPECT_NE(message.find("main+0x10"), std::string::npos) << message;
}

TEST(RunControl, TheWallClockLimitRunsFromEachRunsBeginning) {
    RunControl control(limits(1000, 30));
    const RunControl::Clock::time_point start = RunControl::Clock::now();
    control.begin(start);
    EXPECT_FALSE(control.past_deadline(start + std::chrono::seconds(29)));
    EXPECT_TRUE(control.past_deadline(start + std::chrono::seconds(30)));
    control.begin(start + std::chrono::seconds(100));
    EXPECT_FALSE(control.past_deadline(start + std::chrono::seconds(129)));
    EXPECT_TRUE(control.past_deadline(start + std::chrono::seconds(131)));
    const std::string message = control.deadline_message("fill+0x4");
    EXPECT_NE(message.find("30 s of wall-clock time (the limit)"), std::string::npos) << message;
    EXPECT_NE(message.find("fill+0x4"), std::string::npos) << message;
}

}  // namespace
