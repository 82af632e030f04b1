// What a debugger has set (breakpoints, watchpoints) and how the current run under it is to
// stop: after one instruction, at a breakpoint, when the debugger asks (polled every few
// thousand instructions), or at a watched access, whose stores to the watched bytes are
// undone after the stop. The run loop (emulator.cpp) asks it before each instruction while a
// debugger is attached, and at each access a watchpoint's hook sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sim/emu/emulator.h"

namespace sim::emu {

class DebugSession {
public:
    static constexpr std::uint32_t kInterruptPollInstructions = 8192;
    static constexpr std::uint32_t kNoAddress = 0xFFFFFFFFu;

    struct Watch {
        std::uint32_t address, length;
        WatchKind kind;
        std::size_t hook;  // the engine's handle of its memory hook
    };

    // ---- what the debugger set (canonical addresses) ----
    void set_breakpoint(std::uint32_t address, bool on);
    bool has_breakpoint(std::uint32_t address) const { return breakpoints_.count(address) != 0; }
    const Watch* find_watch(std::uint32_t address, std::uint32_t length, WatchKind kind) const;
    void add_watch(const Watch& watch) { watches_.push_back(watch); }
    // The watch removed, if there was one.
    std::optional<Watch> remove_watch(std::uint32_t address, std::uint32_t length, WatchKind kind);

    // ---- one run ----
    // A step stops before the second instruction it meets; a continue polls
    // `interrupt_requested` (which may be null).
    void begin_run(bool step, const std::function<bool()>* interrupt_requested);
    // Before the instruction at `address` (canonical `canonical_address`): why the run stops
    // there, if it does. A stop's own address takes no breakpoint when the run resumes there.
    std::optional<DebugStop::Why> before_instruction(std::uint32_t address, std::uint32_t canonical_address);
    // An access of `size` bytes at `address` the watch hooks saw: the watch it hit, if any.
    // A store's old bytes (`old_bytes`, read before it lands) are kept for undo().
    const Watch* on_access(bool write, std::uint32_t address, unsigned size,
                           const std::function<std::optional<std::vector<std::uint8_t>>()>& old_bytes);
    // The run stops before the instruction at `pc`, for `stop`.
    void stop_at(std::uint32_t pc, const DebugStop& stop);
    bool stopped() const { return stopped_; }
    const DebugStop& stop() const { return stop_; }
    // Ends the run: the watched bytes its stopped instruction wrote, newest first, to put
    // back as they were.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> end_run();

private:
    std::unordered_set<std::uint32_t> breakpoints_;
    std::vector<Watch> watches_;

    bool stepping_ = false, step_started_ = false;
    const std::function<bool()>* interrupt_requested_ = nullptr;
    std::uint32_t poll_countdown_ = 0;
    std::uint32_t resume_at_ = kNoAddress;  // the stop's own address: no breakpoint there on the way out

    bool stopped_ = false;  // this run stopped for one of the reasons of DebugStop
    DebugStop stop_;
    // The watched bytes a stopped instruction already wrote, restored after the stop.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> undo_;
};

}  // namespace sim::emu
