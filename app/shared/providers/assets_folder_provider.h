#pragma once

#include "state/provider.h"

#include <QString>

namespace zelmo {

// The folder of the application's files on disk (the ring tones the audio plug-in plays), from the
// engine's project layout. Empty until the start-up sets it; tests point it at the source tree.
inline const state::Provider<QString> assetsFolderProvider{"assetsFolder", [](state::Ref&) { return QString(); }, state::global};

}  // namespace zelmo
