/*
 * Holds a cancel callback that is taken out of m_cancel before it runs, so cancelling again, even
 * from inside the callback, does nothing.
 */
#include "supabase/subscription.h"

#include <utility>

namespace zelmo::supabase {

Subscription::Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        cancel();
        m_cancel = std::exchange(other.m_cancel, {});
    }
    return *this;
}

void Subscription::cancel() {
    if (auto cancel = std::exchange(m_cancel, {})) {
        cancel();
    }
}

}  // namespace zelmo::supabase
