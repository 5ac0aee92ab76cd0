#pragma once

#include "state/provider.h"

#include <QApplication>

#include <functional>

namespace zelmo {

// Asks the platform to end the application. The host ends the program once its window has closed;
// the entry routine may put the engine's own close request here instead.
inline const state::Provider<std::function<void()>> appCloseRequestProvider{
    "appCloseRequest", [](state::Ref&) -> std::function<void()> { return [] { QApplication::closeAllWindows(); }; }};

}  // namespace zelmo
