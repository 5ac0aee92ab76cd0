#pragma once

#include "state/provider_key.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmo::state {

class ProviderContainer;
class ProviderElement;
template <class P, class Arg>
class Family;
template <class P, class F>
class Selection;

enum class Retention {
    KeepAlive,    // lives as long as its scope
    AutoDispose,  // disposed once nothing listens to it or watches it
};
inline constexpr Retention autoDispose = Retention::AutoDispose;

// Which scope of the container holds a provider's state (see ProviderContainer::endSession).
enum class Scope {
    Session,  // the signed-in user's: disposed when the session ends; every provider unless declared global
    Global,   // the process's: outlives sessions, and never depends on a session provider
};
inline constexpr Scope global = Scope::Global;

// How long a provider's state lives: `state::autoDispose`, `state::global`, or both with
// `state::autoDispose | state::global`.
struct Lifetime {
    constexpr Lifetime() = default;
    constexpr Lifetime(Retention kept) : retention(kept) {}  // NOLINT(google-explicit-constructor)
    constexpr Lifetime(Scope held) : scope(held) {}          // NOLINT(google-explicit-constructor)
    constexpr Lifetime(Retention kept, Scope held) : retention(kept), scope(held) {}

    Retention retention = Retention::KeepAlive;
    Scope scope = Scope::Session;
};
constexpr Lifetime operator|(Retention retention, Scope scope) {
    return Lifetime(retention, scope);
}

// What all provider kinds share. A provider is an immutable description (a name and a builder); its state
// lives in a ProviderElement of each container that uses it. Providers are global objects identified by
// their address; family members are identified by their family and argument.
class ProviderBase {
public:
    ProviderBase(QString name, Lifetime lifetime);
    virtual ~ProviderBase();

    const QString& name() const { return m_name; }
    Retention retention() const { return m_lifetime.retention; }
    Scope scope() const { return m_lifetime.scope; }
    Lifetime lifetime() const { return m_lifetime; }
    ProviderKey key() const;

    // Creates the element holding this provider's state in `container`. The element keeps a copy of the
    // provider, so temporaries (family members) and overrides may be passed.
    virtual std::shared_ptr<ProviderElement> createElement(ProviderContainer& container, ProviderKey key) const = 0;

protected:
    ProviderBase(const ProviderBase&) = default;
    ProviderBase& operator=(const ProviderBase&) = default;

private:
    template <class P, class Arg>
    friend class Family;
    template <class P, class F>
    friend class Selection;

    QString m_name;
    Lifetime m_lifetime;
    std::optional<ProviderKey> m_familyKey;
};

}  // namespace zelmo::state
