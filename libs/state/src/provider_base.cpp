#include "state/provider_base.h"

namespace zelmo::state {

ProviderBase::ProviderBase(QString name, Retention retention) : m_name(std::move(name)), m_retention(retention) {}

ProviderBase::~ProviderBase() = default;

ProviderKey ProviderBase::key() const {
    return m_familyKey ? *m_familyKey : ProviderKey(this);
}

}  // namespace zelmo::state
