#pragma once

#include "platform/file_saver_client.h"

#include "state/provider.h"

namespace zelmo {

// The file-saving plug-in's client, made by the start-up on the engine's messenger. None before
// that: saving a file then fails with a message instead of writing anywhere else.
inline const state::Provider<FileSaverClient*> fileSaverProvider{"fileSaver",
                                                                 [](state::Ref&) -> FileSaverClient* { return nullptr; }, state::global};

}  // namespace zelmo
