// A list of observers of one kind of event (a pin change, a scene mark, ...).
//
// Each add() returns a Subscription; the observer stays in the list until its subscription
// is reset or destroyed, so observers come and go without one caller saving, chaining or
// restoring another's. Observers are called in the order they were added. An observer may
// end any subscription, its own included, while it is being called; one added during a
// notification first hears the next event. A subscription that outlives its list does
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace sim {

template <typename... Args>
class Observers {
public:
    using Callback = std::function<void(Args...)>;

private:
    struct Entry {
        std::uint64_t id;
        Callback callback;
        bool removed;
    };
    struct Entries {
        std::vector<std::unique_ptr<Entry>> list;
        std::uint64_t last_id = 0;
        int depth = 0;  // notifications under way
        bool swept = true;

        void remove(std::uint64_t id) {
            for (auto& entry : list) {
                if (entry->id == id) entry->removed = true;
            }
            swept = false;
            if (depth == 0) sweep();
        }
        void sweep() {
            if (swept) return;
            std::erase_if(list, [](const std::unique_ptr<Entry>& entry) { return entry->removed; });
            swept = true;
        }
    };

public:
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept
            : entries_(std::move(other.entries_)), id_(std::exchange(other.id_, 0)) {}
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                reset();
                entries_ = std::move(other.entries_);
                id_ = std::exchange(other.id_, 0);
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }

        // Removes the observer now (nothing if it was removed already).
        void reset() {
            if (const std::shared_ptr<Entries> entries = entries_.lock()) entries->remove(id_);
            entries_.reset();
            id_ = 0;
        }

    private:
        friend class Observers;
        Subscription(const std::shared_ptr<Entries>& entries, std::uint64_t id)
            : entries_(entries), id_(id) {}
        std::weak_ptr<Entries> entries_;
        std::uint64_t id_ = 0;
    };

    Observers() = default;
    Observers(const Observers&) = delete;
    Observers& operator=(const Observers&) = delete;

    [[nodiscard]] Subscription add(Callback callback) {
        const std::uint64_t id = ++entries_->last_id;
        entries_->list.push_back(std::make_unique<Entry>(Entry{id, std::move(callback), false}));
        return Subscription(entries_, id);
    }

    // Inline up to the empty list: most events (every pin change) have no observer.
    void notify(Args... args) const {
        if (entries_->list.empty()) return;
        notify_all(args...);
    }

    // Whether notify() has anyone to call (an observer removed during a notification may
    // still count until it ends): a caller that must build the event's arguments first asks.
    bool listening() const { return !entries_->list.empty(); }

    bool empty() const { return size() == 0; }
    std::size_t size() const {
        std::size_t n = 0;
        for (const auto& entry : entries_->list) n += entry->removed ? 0u : 1u;
        return n;
    }

private:
    [[gnu::noinline]] void notify_all(Args... args) const {
        Entries& entries = *entries_;
        // Counted even when an observer throws (a test's way of cutting a run short).
        struct Depth {
            Entries& entries;
            explicit Depth(Entries& e) : entries(e) { ++entries.depth; }
            ~Depth() {
                if (--entries.depth == 0) entries.sweep();
            }
        } depth(entries);
        // Entries live behind pointers: one added by an observer does not move the one running.
        const std::size_t count = entries.list.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry& entry = *entries.list[i];
            if (!entry.removed) entry.callback(args...);
        }
    }

    std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
};

}  // namespace sim
