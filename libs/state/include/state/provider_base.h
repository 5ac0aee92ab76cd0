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
    KeepAlive,    // lives as long as its container
    AutoDispose,  // disposed once nothing listens to it or watches it
};
inline constexpr Retention autoDispose = Retention::AutoDispose;

// What all provider kinds share. A provider is an immutable description (a name and a builder); its state
// lives in a ProviderElement of each container that uses it. Providers are global objects identified by
// their address; family members are identified by their family and argument.
class ProviderBase {
public:
    ProviderBase(QString name, Retention retention);
    virtual ~ProviderBase();

    const QString& name() const { return m_name; }
    Retention retention() const { return m_retention; }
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
    Retention m_retention;
    std::optional<ProviderKey> m_familyKey;
};

}  // namespace zelmo::state
