/*
 * Simulates time for timers: starting one records an entry with its due time, and advancing jumps
 * from one due entry to the next, running callbacks in the caller's own thread. The clock and the
 * handle share each entry, so cancelling just clears a flag and the entry is swept out later.
 */
#include "base/manual_clock.h"

#include <algorithm>

namespace zelmo {

struct ManualClock::Entry {
    QDateTime due;
    std::uint64_t sequence = 0;
    std::chrono::milliseconds interval{0};
    bool repeating = false;
    bool active = true;
    std::function<void()> callback;
};

class ManualClock::Handle final : public Timer {
public:
    explicit Handle(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
    ~Handle() override { cancel(); }
    void cancel() override { m_entry->active = false; }
    bool isActive() const override { return m_entry->active; }

private:
    std::shared_ptr<Entry> m_entry;
};

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}

ManualClock::~ManualClock() = default;

std::unique_ptr<Timer> ManualClock::start(std::chrono::milliseconds interval, bool repeating,
                                          std::function<void()> callback) {
    auto entry = std::make_shared<Entry>();
    entry->due = m_now.addMSecs(interval.count());
    entry->sequence = m_nextSequence++;
    entry->interval = interval;
    entry->repeating = repeating;
    entry->callback = std::move(callback);
    m_entries.push_back(entry);
    return std::make_unique<Handle>(std::move(entry));
}

void ManualClock::advance(std::chrono::milliseconds by) {
    const QDateTime target = m_now.addMSecs(by.count());
    for (;;) {
        // Swept on every pass, since the callback just run may have cancelled other timers.
        std::erase_if(m_entries, [](const auto& e) { return !e->active; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
        });
        if (next == m_entries.end() || (*next)->due > target) {
            break;
        }
        // An own reference, because a callback that starts a timer grows the vector and
        // invalidates the iterator.
        std::shared_ptr<Entry> entry = *next;
        m_now = entry->due;
        // A repeating timer with a zero interval fires once only; rescheduled at the same instant,
        // it would keep this loop from ending.
        if (entry->repeating && entry->interval.count() > 0) {
            entry->due = m_now.addMSecs(entry->interval.count());
            // A fresh sequence number queues it behind timers already waiting for that same
            // moment.
            entry->sequence = m_nextSequence++;
        } else {
            entry->active = false;
        }
        auto callback = entry->callback;  // the callback may cancel or destroy its own handle
        callback();
    }
    m_now = target;
}

int ManualClock::pendingTimers() const {
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->active; }));
}

}  // namespace zelmo
