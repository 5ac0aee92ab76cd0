/*
 * Wraps one listener registration in a movable handle that removes the listener when it is reset,
 * overwritten or destroyed.
 */
#include "state/provider_subscription.h"

#include "state/provider_element.h"

#include <utility>

namespace zelmo::state {

ProviderSubscription::ProviderSubscription(std::weak_ptr<ProviderElement> element, quint64 listenerId)
    : m_element(std::move(element)), m_listenerId(listenerId) {}

ProviderSubscription::ProviderSubscription(ProviderSubscription&& other) noexcept
    : m_element(std::move(other.m_element)), m_listenerId(std::exchange(other.m_listenerId, 0)) {}

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
        // Unregisters the old listener first, as taking over the new one overwrites the id needed
        // for that.
        reset();
        m_element = std::move(other.m_element);
        m_listenerId = std::exchange(other.m_listenerId, 0);
    }
    return *this;
}

ProviderSubscription::~ProviderSubscription() {
    reset();
}

void ProviderSubscription::reset() {
    // Emptying the member first makes a second reset() a no-op, and lock() fails if the element is
    // gone.
    if (auto element = std::exchange(m_element, {}).lock()) {
        element->removeListener(m_listenerId);
    }
}

bool ProviderSubscription::isActive() const {
    const auto element = m_element.lock();
    return element && !element->isDisposed();
}

}  // namespace zelmo::state
