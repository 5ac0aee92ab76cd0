/*
 * Pairs a provider's key with the provider built in its place.
 */
#include "state/override.h"

namespace zelmo::state {

Override::Override(ProviderKey key, std::shared_ptr<const ProviderBase> replacement)
    : m_key(std::move(key)), m_replacement(std::move(replacement)) {}

}  // namespace zelmo::state
