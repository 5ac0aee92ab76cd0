#pragma once

#include <base/clock.h>

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <memory>

namespace zelmo::gateway {

// Gives freed heap memory back to the system: large blocks are mapped on their own (returned when
// freed), and a moment after a large request or reply, or once the heap keeps a few megabytes more
// unused than after its last trim, the heap is trimmed. The allocator keeps what it freed in each
// thread's arena otherwise: a few large requests leave the process hundreds of megabytes larger for
// good, and so does a burst of small allocations (thousands of realtime frames, a socket's buffers).
class HeapTrimmer {
public:
    // Bodies from this size on count as large.
    static constexpr qint64 kLargeBytes = 256 * 1024;
    // Unused heap memory kept beyond what the last trim left before the heap is trimmed again.
    static constexpr size_t kSlackBytes = 4 * 1024 * 1024;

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
    void check();

    std::atomic_bool m_due{false};
    size_t m_keptAfterTrim = 0;
    std::unique_ptr<Timer> m_timer;
};

}  // namespace zelmo::gateway
