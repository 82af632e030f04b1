#include "sim/emu/debug_session.h"

#include <algorithm>

namespace sim::emu {

void DebugSession::set_breakpoint(std::uint32_t address, bool on) {
    if (on)
        breakpoints_.insert(address);
    else
        breakpoints_.erase(address);
}

const DebugSession::Watch* DebugSession::find_watch(std::uint32_t address, std::uint32_t length, WatchKind kind) const {
    for (const Watch& w : watches_)
        if (w.address == address && w.length == length && w.kind == kind) return &w;
    return nullptr;
}

std::optional<DebugSession::Watch> DebugSession::remove_watch(std::uint32_t address, std::uint32_t length,
                                                              WatchKind kind) {
    const auto it = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& w) {
        return w.address == address && w.length == length && w.kind == kind;
    });
    if (it == watches_.end()) return std::nullopt;
    const Watch removed = *it;
    watches_.erase(it);
    return removed;
}

void DebugSession::begin_run(bool step, const std::function<bool()>* interrupt_requested) {
    stepping_ = step;
    step_started_ = false;
    interrupt_requested_ = interrupt_requested;
    poll_countdown_ = kInterruptPollInstructions;
    stopped_ = false;
    undo_.clear();
}

std::optional<DebugStop::Why> DebugSession::before_instruction(std::uint32_t address, std::uint32_t canonical_address) {
    const bool resuming = address == resume_at_;
    resume_at_ = kNoAddress;
    if (stepping_) {
        if (step_started_) return DebugStop::Why::step;
        step_started_ = true;
    }
    if (interrupt_requested_ && --poll_countdown_ == 0) {
        poll_countdown_ = kInterruptPollInstructions;
        if ((*interrupt_requested_)()) return DebugStop::Why::interrupted;
    }
    if (!resuming && !breakpoints_.empty() && breakpoints_.count(canonical_address)) return DebugStop::Why::breakpoint;
    return std::nullopt;
}

const DebugSession::Watch* DebugSession::on_access(
    bool write, std::uint32_t address, unsigned size,
    const std::function<std::optional<std::vector<std::uint8_t>>()>& old_bytes) {
    const Watch* hit = nullptr;
    for (const Watch& w : watches_) {
        const bool kind_matches = w.kind == WatchKind::access || (w.kind == WatchKind::write) == write;
        if (kind_matches && address < w.address + w.length && w.address < address + size) hit = &w;
    }
    if (!hit) return nullptr;
    if (write)
        if (std::optional<std::vector<std::uint8_t>> old = old_bytes()) undo_.emplace_back(address, std::move(*old));
    return hit;
}

void DebugSession::stop_at(std::uint32_t pc, const DebugStop& stop) {
    resume_at_ = pc;
    stopped_ = true;
    stop_ = stop;
}

std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> DebugSession::end_run() {
    stepping_ = false;
    interrupt_requested_ = nullptr;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> undo = std::move(undo_);
    undo_.clear();
    std::reverse(undo.begin(), undo.end());
    return undo;
}

}  // namespace sim::emu
