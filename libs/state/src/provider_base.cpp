/*
 * Keys a provider by its family key when set, otherwise by its own address, so plain copies
 * differ.
 */
#include "state/provider_base.h"

namespace zelmo::state {

ProviderBase::ProviderBase(QString name, Lifetime lifetime) : m_name(std::move(name)), m_lifetime(lifetime) {}

ProviderBase::~ProviderBase() = default;

ProviderKey ProviderBase::key() const {
    return m_familyKey ? *m_familyKey : ProviderKey(this);
}

}  // namespace zelmo::state
