#pragma once

#include <QtGlobal>

#include <memory>

namespace zelmo::state {

class ProviderElement;

// Keeps a listener registered on a provider; destroying or resetting it unregisters the listener.
// Move-only, and harmless to destroy after its container. Typically a member of the widget that listens.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::weak_ptr<ProviderElement> element, quint64 listenerId);
    ProviderSubscription(ProviderSubscription&& other) noexcept;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ~ProviderSubscription();

    // Stops listening now.
    void reset();
    bool isActive() const;

private:
    std::weak_ptr<ProviderElement> m_element;
    quint64 m_listenerId = 0;
};

}  // namespace zelmo::state
