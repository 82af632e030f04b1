// What the panel saw: running totals (always kept), the optional log of every transaction
// and the electrical or model faults, each kind once with its count and first occurrence.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "sim/clock/clock.h"
#include "sim/panel/panel.h"

namespace sim::panel {

class TransactionLog {
public:
    explicit TransactionLog(const Clock& clock) : clock_(clock) {}

    Counters& counters() { return counters_; }
    const Counters& counters() const { return counters_; }

    bool logging() const { return logging_; }
    void set_logging(bool on) { logging_ = on; }
    // A transaction at the address counter (x, y), stamped with the virtual clock.
    void add(LogEntry::Kind kind, std::uint16_t reg, std::uint16_t value, int x, int y) {
        if (!logging_) return;
        entries_.push_back(LogEntry{kind, reg, value, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                                    clock_.cycles()});
    }
    const std::vector<LogEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }
    // As constructed: no counts, no entries (their storage kept), no faults, logging off.
    void reset() {
        counters_ = Counters{};
        logging_ = false;
        entries_.clear();
        faults_.clear();
    }

    // Counts a fault; `detail()` says it in words, called only for the first of its kind.
    template <typename Detail>
    void fault(Fault::Kind kind, Detail&& detail) {
        for (Fault& f : faults_) {
            if (f.kind == kind) {
                ++f.count;
                return;
            }
        }
        faults_.push_back(Fault{kind, 1, clock_.cycles(), std::forward<Detail>(detail)()});
    }
    const std::vector<Fault>& faults() const { return faults_; }

private:
    const Clock& clock_;
    Counters counters_;
    bool logging_ = false;
    std::vector<LogEntry> entries_;
    std::vector<Fault> faults_;
};

// printf into a std::string, for fault details.
template <typename... Args>
std::string format(const char* fmt, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

}  // namespace sim::panel
