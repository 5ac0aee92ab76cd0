#pragma once

#include "base/clock.h"

#include <cstdint>
#include <vector>

namespace zelmo {

// A clock that only moves when told to. Timers fire in due order, each seeing now() equal to its
// due time, including timers scheduled by other timers while advancing.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2025, 1, 1), QTime(12, 0), Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override { return m_now; }
    std::unique_ptr<Timer> start(std::chrono::milliseconds interval, bool repeating,
                                 std::function<void()> callback) override;

    void advance(std::chrono::milliseconds by);
    void setNow(const QDateTime& time) { m_now = time; }
    int pendingTimers() const;

private:
    struct Entry;
    class Handle;

    QDateTime m_now;
    std::uint64_t m_nextSequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
};

}  // namespace zelmo
