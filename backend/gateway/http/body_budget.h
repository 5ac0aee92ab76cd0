#pragma once

#include <QtGlobal>

#include <atomic>

namespace zelmo::gateway {

// The bytes held for request bodies still arriving, over every connection of the process, against one
// cap (HttpLimits::maxUnfinishedBodyBytes). Thread-safe: the serving threads share one.
class BodyBudget {
public:
    explicit BodyBudget(qint64 capacity) : m_capacity(capacity) {}

    // Counts `bytes`; false (and nothing counted) when they would pass the cap.
    bool take(qint64 bytes);
    void give(qint64 bytes) { m_held.fetch_sub(bytes, std::memory_order_relaxed); }
    qint64 held() const { return m_held.load(std::memory_order_relaxed); }

private:
    const qint64 m_capacity;
    std::atomic<qint64> m_held{0};
};

}  // namespace zelmo::gateway
