// A debugger's session on its own: when a run under it stops (a step, a breakpoint, an
// interrupt it asks for, a watched access) and what it puts back after a watched store.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "sim/emu/debug_session.h"

namespace {

using sim::emu::DebugSession;
using sim::emu::DebugStop;
using sim::emu::WatchKind;
using Why = DebugStop::Why;

std::optional<std::vector<std::uint8_t>> no_bytes() { return std::vector<std::uint8_t>{}; }

TEST(DebugSession, AStepStopsBeforeTheSecondInstruction) {
    DebugSession d;
    d.begin_run(true, nullptr);
    EXPECT_EQ(d.before_instruction(0x100, 0x100), std::nullopt);
    EXPECT_EQ(d.before_instruction(0x104, 0x104), Why::step);
    // A continue does not stop on its own.
    d.begin_run(false, nullptr);
    for (std::uint32_t a = 0x100; a < 0x200; a += 4) EXPECT_EQ(d.before_instruction(a, a), std::nullopt);
}

TEST(DebugSession, ABreakpointStopsAtItsCanonicalAddressButNotOnTheWayOut) {
    DebugSession d;
    d.set_breakpoint(0x1000, true);
    EXPECT_TRUE(d.has_breakpoint(0x1000));
    d.begin_run(false, nullptr);
    EXPECT_EQ(d.before_instruction(0x0FFC, 0x0FFC), std::nullopt);
    // Met through the flash mirror: the canonical address decides.
    EXPECT_EQ(d.before_instruction(0x00101000, 0x1000), Why::breakpoint);
    d.stop_at(0x00101000, DebugStop{Why::breakpoint, 0, WatchKind::write, {}});
    EXPECT_TRUE(d.stopped());
    EXPECT_EQ(d.stop().why, Why::breakpoint);
    // Resumed there: the instruction runs; met again later, it stops again.
    d.begin_run(false, nullptr);
    EXPECT_FALSE(d.stopped());
    EXPECT_EQ(d.before_instruction(0x00101000, 0x1000), std::nullopt);
    EXPECT_EQ(d.before_instruction(0x00101004, 0x1004), std::nullopt);
    EXPECT_EQ(d.before_instruction(0x00101000, 0x1000), Why::breakpoint);
    d.set_breakpoint(0x1000, false);
    EXPECT_FALSE(d.has_breakpoint(0x1000));
    EXPECT_EQ(d.before_instruction(0x1000, 0x1000), std::nullopt);
}

TEST(DebugSession, TheDebuggerIsAskedEveryFewThousandInstructions) {
    DebugSession d;
    int asked = 0;
    bool interrupt = false;
    const std::function<bool()> requested = [&] {
        ++asked;
        return interrupt;
    };
    d.begin_run(false, &requested);
    const std::uint32_t n = DebugSession::kInterruptPollInstructions;
    for (std::uint32_t i = 1; i < n; ++i) ASSERT_EQ(d.before_instruction(i * 2, i * 2), std::nullopt);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(d.before_instruction(0, 0), std::nullopt);
    EXPECT_EQ(asked, 1);
    interrupt = true;
    for (std::uint32_t i = 1; i < n; ++i) ASSERT_EQ(d.before_instruction(i * 2, i * 2), std::nullopt);
    EXPECT_EQ(d.before_instruction(0, 0), Why::interrupted);
    EXPECT_EQ(asked, 2);
    // Once the run ends, nothing is asked.
    d.end_run();
    for (std::uint32_t i = 0; i < 2 * n; ++i) ASSERT_EQ(d.before_instruction(i * 2, i * 2), std::nullopt);
    EXPECT_EQ(asked, 2);
}

TEST(DebugSession, AWatchIsHitByTheAccessesOfItsKindThatOverlapIt) {
    struct Case {
        const char* what;
        WatchKind kind;
        bool write;
        std::uint32_t address;
        unsigned size;
        bool hit;
    };
    // Each watch covers [0x2000, 0x2004).
    const Case cases[] = {
        {"a store into it", WatchKind::write, true, 0x2000, 4, true},
        {"a load from a write watch", WatchKind::write, false, 0x2000, 4, false},
        {"a load from a read watch", WatchKind::read, false, 0x2002, 1, true},
        {"a store to a read watch", WatchKind::read, true, 0x2002, 1, false},
        {"either, on an access watch", WatchKind::access, true, 0x2003, 1, true},
        {"a word ending just before it", WatchKind::access, false, 0x1FFC, 4, false},
        {"a double word ending inside it", WatchKind::write, true, 0x1FF9, 8, true},
        {"the byte just past it", WatchKind::access, true, 0x2004, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebugSession d;
        d.add_watch({0x2000, 4, c.kind, 7});
        d.begin_run(false, nullptr);
        const DebugSession::Watch* hit = d.on_access(c.write, c.address, c.size, no_bytes);
        EXPECT_EQ(hit != nullptr, c.hit);
        if (hit) {
            EXPECT_EQ(hit->hook, 7u);
        }
    }
}

TEST(DebugSession, WatchedStoresAreUndoneNewestFirst) {
    DebugSession d;
    d.add_watch({0x2000, 8, WatchKind::write, 1});
    d.begin_run(false, nullptr);
    std::uint8_t old = 0xA0;
    const auto bytes = [&]() -> std::optional<std::vector<std::uint8_t>> { return std::vector<std::uint8_t>{old++}; };
    ASSERT_TRUE(d.on_access(true, 0x2000, 1, bytes));
    ASSERT_TRUE(d.on_access(true, 0x2001, 1, bytes));
    ASSERT_FALSE(d.on_access(true, 0x3000, 1, bytes)) << "outside every watch: nothing kept";
    ASSERT_TRUE(d.on_access(true, 0x2002, 1, [] { return std::optional<std::vector<std::uint8_t>>{}; }))
        << "a store whose old bytes cannot be read still hits";
    const auto undo = d.end_run();
    ASSERT_EQ(undo.size(), 2u);
    EXPECT_EQ(undo[0].first, 0x2001u);
    EXPECT_EQ(undo[0].second, std::vector<std::uint8_t>{0xA1});
    EXPECT_EQ(undo[1].first, 0x2000u);
    EXPECT_EQ(undo[1].second, std::vector<std::uint8_t>{0xA0});
    EXPECT_TRUE(d.end_run().empty());
}

TEST(DebugSession, WatchesAreFoundAndRemovedByAddressLengthAndKind) {
    DebugSession d;
    d.add_watch({0x2000, 4, WatchKind::write, 11});
    d.add_watch({0x2000, 4, WatchKind::read, 12});
    EXPECT_EQ(d.find_watch(0x2000, 2, WatchKind::write), nullptr);
    ASSERT_NE(d.find_watch(0x2000, 4, WatchKind::read), nullptr);
    EXPECT_EQ(d.find_watch(0x2000, 4, WatchKind::read)->hook, 12u);
    const std::optional<DebugSession::Watch> removed = d.remove_watch(0x2000, 4, WatchKind::write);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->hook, 11u);
    EXPECT_FALSE(d.remove_watch(0x2000, 4, WatchKind::write));
    d.begin_run(false, nullptr);
    EXPECT_EQ(d.on_access(true, 0x2000, 4, no_bytes), nullptr);
    EXPECT_NE(d.on_access(false, 0x2000, 4, no_bytes), nullptr);
}

}  // namespace
