/*
 * Reserves bytes with a compare-and-swap loop: a failed exchange reloads `held`, so the cap is
 * checked again.
 */
#include "http/body_budget.h"

namespace zelmo::gateway {

bool BodyBudget::take(qint64 bytes) {
    qint64 held = m_held.load(std::memory_order_relaxed);
    do {
        if (held + bytes > m_capacity) {
            return false;
        }
    } while (!m_held.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return true;
}

}  // namespace zelmo::gateway
