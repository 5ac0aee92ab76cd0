#pragma once

#include <base/clock.h>

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>

namespace zelmo::gateway {

// Gives freed heap memory back to the system: large blocks are mapped on their own (returned when
// freed), and a moment after a large request or reply the heap is trimmed. The allocator keeps what it
// freed in each thread's arena otherwise, and a few large requests leave the process hundreds of
// megabytes larger for good.
class HeapTrimmer {
public:
    // Bodies from this size on count as large.
    static constexpr qint64 kLargeBytes = 256 * 1024;

    HeapTrimmer(Clock& clock, std::chrono::milliseconds period);
    ~HeapTrimmer();
    HeapTrimmer(const HeapTrimmer&) = delete;
    HeapTrimmer& operator=(const HeapTrimmer&) = delete;

    // May be called from any thread.
    void note(qint64 bytes) {
        if (bytes >= kLargeBytes) {
            m_due.store(true, std::memory_order_relaxed);
        }
    }

private:
    std::atomic_bool m_due{false};
    std::unique_ptr<Timer> m_timer;
};

}  // namespace zelmo::gateway
