#pragma once

#include "platform/preferences_store.h"

#include "state/provider.h"

namespace zelmo {

// The user's preferences file, owned by the start-up. None until then: settings are neither read nor
// kept between runs.
inline const state::Provider<PreferencesStore*> preferencesStoreProvider{
    "preferencesStore", [](state::Ref&) -> PreferencesStore* { return nullptr; }, state::global};

}  // namespace zelmo
