#include "http/heap_trimmer.h"

#include <malloc.h>

namespace zelmo::gateway {

HeapTrimmer::HeapTrimmer(Clock& clock, std::chrono::milliseconds period) {
    m_timer = clock.periodic(period, [this] {
        if (m_due.exchange(false, std::memory_order_relaxed)) {
            ::malloc_trim(0);
        }
    });
}

HeapTrimmer::~HeapTrimmer() = default;

}  // namespace zelmo::gateway
