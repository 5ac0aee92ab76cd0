#pragma once

#include "state/provider_key.h"
#include "state/provider_subscription.h"
#include "state/update_batch.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zelmo::state {

class ProviderBase;
class ProviderContainer;
class ProviderElement;

// A provider's handle on the container during one build. A new Ref is made for every build; once the
// build is superseded (rebuilt or disposed) the old Ref throws std::logic_error when used, which ends
// asynchronous builders that touch it late.
class Ref : public std::enable_shared_from_this<Ref> {
public:
    explicit Ref(ProviderElement& owner);
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Returns the provider's state and rebuilds this provider whenever it changes.
    template <class P>
    typename P::State watch(const P& provider) {
        UpdateBatch batch(container());
        return static_cast<typename P::Element&>(watchElement(provider)).state();
    }
    // Returns the provider's state without depending on it. A global provider may read a session
    // provider (in a method, say) but never watch or listen to one.
    template <class P>
    typename P::State read(const P& provider) {
        UpdateBatch batch(container());
        return static_cast<typename P::Element&>(readElement(provider)).state();
    }
    // The notifier object of a notifier provider, to call its methods.
    template <class P>
    auto& notifier(const P& provider) {
        return static_cast<typename P::Element&>(readElement(provider)).notifier();
    }
    // Calls `callback(next)` or `callback(previous, next)` on every change, until this build ends.
    template <class P, class F>
    void listen(const P& provider, F callback, bool fireImmediately = false) {
        UpdateBatch batch(container());
        keep(static_cast<typename P::Element&>(listenElement(provider)).subscribe(std::move(callback), fireImmediately));
    }

    // Names whose data this build holds, e.g. the signed-in user's id (equality-comparable and hashable,
    // of one type in every build). While the identity stays, a rebuild keeps the previous result visible
    // as a refresh does; when it differs from the previous build's, the previous result is dropped at
    // once, and so are those of every provider built from this one, so nothing loaded for one user is
    // ever shown to the next. Call it before the first co_await.
    template <class Identity>
    void identifyAs(Identity identity) {
        identify(std::make_shared<const TypedFamilyArgument<Identity>>(std::move(identity)));
    }

    // Runs when this build ends: before a rebuild or on disposal.
    void onDispose(std::function<void()> callback);
    // Rebuilds the provider, keeping its previous result visible while it reloads.
    void invalidateSelf();
    ProviderContainer& container() const;

    // Whether this is still the current build of a live provider.
    bool isMounted() const { return m_owner != nullptr; }
    // The element this build belongs to, or null once the build has ended.
    ProviderElement* mountedElement() const { return m_owner; }

private:
    friend class ProviderElement;

    ProviderElement& owner() const;
    ProviderElement& watchElement(const ProviderBase& provider);
    ProviderElement& readElement(const ProviderBase& provider);
    ProviderElement& listenElement(const ProviderBase& provider);
    void keep(ProviderSubscription subscription);
    void identify(std::shared_ptr<const FamilyArgument> identity);
    void release();

    ProviderElement* m_owner;
    std::vector<std::function<void()>> m_disposeCallbacks;
    std::vector<ProviderSubscription> m_subscriptions;
};

}  // namespace zelmo::state
