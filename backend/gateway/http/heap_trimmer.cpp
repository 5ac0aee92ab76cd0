#include "http/heap_trimmer.h"

#include <malloc.h>

namespace zelmo::gateway {

HeapTrimmer::HeapTrimmer(Clock& clock, std::chrono::milliseconds period) {
    // Blocks from this size on are mapped on their own and unmapped when freed. Left to itself the
    // allocator raises this bound after each large free, and large bodies then stay in the heap.
    ::mallopt(M_MMAP_THRESHOLD, int(kLargeBytes));
    m_timer = clock.periodic(period, [this] {
        if (m_due.exchange(false, std::memory_order_relaxed)) {
            ::malloc_trim(0);
        }
    });
}

HeapTrimmer::~HeapTrimmer() = default;

}  // namespace zelmo::gateway
