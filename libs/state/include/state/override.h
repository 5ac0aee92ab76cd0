#pragma once

#include "state/provider_base.h"
#include "state/provider_key.h"

#include <memory>
#include <utility>

namespace zelmo::state {

// Replaces a provider's builder in one container; see overrideWith and overrideWithValue.
class Override {
public:
    Override(ProviderKey key, std::shared_ptr<const ProviderBase> replacement);

    const ProviderKey& key() const { return m_key; }
    const std::shared_ptr<const ProviderBase>& replacement() const { return m_replacement; }

private:
    ProviderKey m_key;
    std::shared_ptr<const ProviderBase> m_replacement;
};

// Builds `provider` with `builder` instead (for a notifier provider: a factory of the notifier to use).
template <class P, class B>
Override overrideWith(const P& provider, B builder) {
    return Override(provider.key(),
                    std::make_shared<const P>(provider.name(), typename P::Builder(std::move(builder)), provider.lifetime()));
}

// Gives `provider` a fixed value (data at once for future and stream providers).
template <class P>
Override overrideWithValue(const P& provider, typename P::Value value) {
    return overrideWith(provider, P::constant(std::move(value)));
}

}  // namespace zelmo::state
