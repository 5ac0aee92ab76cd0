#include "http/heavy_work_slots.h"

#include "http/fair_share_queue.h"

#include <algorithm>

namespace zelmo::gateway {

HeavyWorkSlots::HeavyWorkSlots(int count, Clock& clock)
    : m_slots(std::max(count, 1)), m_kinds(clock) {}

bool HeavyWorkSlots::take() {
    int held = m_held.load();
    while (held < m_slots) {
        if (m_held.compare_exchange_weak(held, held + 1)) {
            return true;
        }
    }
    return false;
}

void HeavyWorkSlots::giveBack() {
    m_held.fetch_sub(1);
    QMutexLocker lock(&m_mutex);
    // Each queue in turn is offered the slot first, so that one pool's heavy callers do not keep it
    // from another's.
    const size_t count = m_queues.size();
    const size_t first = count > 0 ? m_nextOffered++ % count : 0;
    for (size_t i = 0; i < count; ++i) {
        m_queues[(first + i) % count]->startWaiting();
    }
}

void HeavyWorkSlots::join(FairShareQueue* queue) {
    QMutexLocker lock(&m_mutex);
    m_queues.push_back(queue);
}

void HeavyWorkSlots::leave(FairShareQueue* queue) {
    QMutexLocker lock(&m_mutex);
    std::erase(m_queues, queue);
}

}  // namespace zelmo::gateway
