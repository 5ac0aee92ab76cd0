/*
 * Compares and hashes a provider's origin address together with an optional argument.
 */
#include "state/provider_key.h"

namespace zelmo::state {

ProviderKey::ProviderKey(const void* origin, std::shared_ptr<const FamilyArgument> argument)
    : m_origin(origin), m_argument(std::move(argument)) {}

bool ProviderKey::operator==(const ProviderKey& other) const {
    // `!a != !b` holds when just one key has an argument, so equals() gets two real ones.
    if (m_origin != other.m_origin || !m_argument != !other.m_argument) {
        return false;
    }
    return !m_argument || m_argument->equals(*other.m_argument);
}

std::size_t ProviderKey::hash() const {
    const std::size_t origin = std::hash<const void*>{}(m_origin);
    return m_argument ? origin ^ (m_argument->hash() + 0x9e3779b97f4a7c15ULL + (origin << 6) + (origin >> 2)) : origin;
}

}  // namespace zelmo::state
