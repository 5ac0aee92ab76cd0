#include "http/heap_trimmer.h"

#include <malloc.h>

#include <algorithm>

namespace zelmo::gateway {

HeapTrimmer::HeapTrimmer(Clock& clock, std::chrono::milliseconds period) {
    // Blocks from this size on are mapped on their own and unmapped when freed. Left to itself the
    // allocator raises this bound after each large free, and large bodies then stay in the heap.
    ::mallopt(M_MMAP_THRESHOLD, int(kLargeBytes));
    // Nor does a free give the top of a heap back by itself below that size (this trimmer does, a
    // moment later): otherwise each buffer freed at the top of a thread's heap is returned at once, and
    // the next one is faulted in afresh, page by page, which made every refused request cost a
    // millisecond of processor time.
    ::mallopt(M_TRIM_THRESHOLD, int(kLargeBytes));
    m_timer = clock.periodic(period, [this] { check(); });
}

void HeapTrimmer::check() {
    const size_t kept = ::mallinfo2().fordblks;
    if (m_due.exchange(false, std::memory_order_relaxed) || kept > m_keptAfterTrim + kSlackBytes) {
        ::malloc_trim(0);
        m_keptAfterTrim = ::mallinfo2().fordblks;
    } else {
        // Kept memory taken up again counts from its lower level.
        m_keptAfterTrim = std::min(m_keptAfterTrim, kept);
    }
}

HeapTrimmer::~HeapTrimmer() = default;

}  // namespace zelmo::gateway
