#pragma once

#include "state/provider.h"

namespace zelmo {

// Whether the platform asks for animations to be disabled. Windows reports the user's "Show
// animations" choice through the platform theme's UI effects; the other platforms this runs on report
// no such choice (their themes leave every UI effect off whatever the user chose), so they animate.
// Tests override it.
bool platformAnimationsDisabled();

inline const state::Provider<bool> animationsDisabledProvider{"animationsDisabled",
                                                               [](state::Ref&) { return platformAnimationsDisabled(); }};

}  // namespace zelmo
