#pragma once

#include "platform/url_launcher_client.h"

#include "state/provider.h"

namespace zelmo {

// The URL-launching plug-in's client, made by the start-up on the engine's messenger. None before
// that: opening a link then reports that nothing opened.
inline const state::Provider<UrlLauncherClient*> urlLauncherProvider{
    "urlLauncher", [](state::Ref&) -> UrlLauncherClient* { return nullptr; }, state::global};

}  // namespace zelmo
