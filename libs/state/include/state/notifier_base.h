#pragma once

#include <memory>

namespace zelmo::state {

class Ref;
template <class N>
class NotifierProviderElement;

// What notifiers share: access to the current build's Ref and to whether the provider is still alive.
class NotifierBase : public std::enable_shared_from_this<NotifierBase> {
public:
    virtual ~NotifierBase();

    // False once the provider has been disposed (or while it is being rebuilt).
    bool isMounted() const;
    // Keeps this object alive across the co_awaits of one of its coroutine methods; check isMounted()
    // after resuming, since the provider may have been disposed meanwhile (setState is then ignored).
    std::shared_ptr<const NotifierBase> keepAlive() const { return shared_from_this(); }

protected:
    NotifierBase() = default;
    NotifierBase(const NotifierBase&) = delete;
    NotifierBase& operator=(const NotifierBase&) = delete;

    // The Ref of the provider's current build, to read other providers from methods.
    Ref& ref() const;

private:
    template <class N>
    friend class NotifierProviderElement;

    std::shared_ptr<Ref> m_ref;
};

}  // namespace zelmo::state
