/*
 * Gives a builder access to other providers for the length of one build. Calls go through owner(),
 * which throws once release() has cleared the pointer, so a Ref kept by old code cannot act on a
 * newer build. A watch adds a graph edge; a read or a listen just returns the refreshed element.
 */
#include "state/ref.h"

#include "state/provider_container.h"
#include "state/provider_element.h"

#include <QtGlobal>

#include <stdexcept>
#include <utility>

namespace zelmo::state {

Ref::Ref(ProviderElement& owner) : m_owner(&owner) {}

void Ref::onDispose(std::function<void()> callback) {
    // Called for its throw: after release() a new callback would wait for a clean-up that is
    // already over.
    owner();
    m_disposeCallbacks.push_back(std::move(callback));
}

void Ref::invalidateSelf() {
    owner().invalidate();
}

ProviderContainer& Ref::container() const {
    return owner().container();
}

ProviderElement& Ref::owner() const {
    if (!m_owner) {
        throw std::logic_error("Ref used after its provider was rebuilt or disposed");
    }
    return *m_owner;
}

ProviderElement& Ref::watchElement(const ProviderBase& provider) {
    ProviderElement& self = owner();
    ProviderElement& target = self.container().element(provider);
    self.checkMayDependOn(target);
    // Refreshed before the edge exists, so a rebuild of the target does not mark the watching
    // element Dirty in the middle of its build.
    target.ensureFresh();
    self.addDependency(target);
    return target;
}

ProviderElement& Ref::readElement(const ProviderBase& provider) {
    ProviderElement& target = owner().container().element(provider);
    target.ensureFresh();
    return target;
}

ProviderElement& Ref::listenElement(const ProviderBase& provider) {
    ProviderElement& target = owner().container().element(provider);
    owner().checkMayDependOn(target);
    target.ensureFresh();
    return target;
}

void Ref::identify(std::shared_ptr<const FamilyArgument> identity) {
    owner().identifyAs(std::move(identity));
}

void Ref::keep(ProviderSubscription subscription) {
    m_subscriptions.push_back(std::move(subscription));
}

void Ref::release() {
    const QString name = m_owner ? m_owner->name() : QString();
    // Cleared before the callbacks run, so one that uses this Ref gets the logic_error, which is
    // logged below.
    m_owner = nullptr;
    for (const auto& callback : std::exchange(m_disposeCallbacks, {})) {
        // Clean-up continues past a failing callback, as disposal cannot be undone.
        try {
            callback();
        } catch (const std::exception& error) {
            qCritical("onDispose callback of provider %s threw: %s", qPrintable(name), error.what());
        } catch (...) {
            qCritical("onDispose callback of provider %s threw", qPrintable(name));
        }
    }
    const auto subscriptions = std::exchange(m_subscriptions, {});  // unsubscribed when this returns
}

}  // namespace zelmo::state
