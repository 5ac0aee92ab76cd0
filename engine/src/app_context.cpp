/*
 * Bundles what the application gets from the engine; the messenger is kept by reference and must
 * outlive it.
 */
#include "engine/app_context.h"

namespace zelmo::engine {

AppContext::AppContext(BinaryMessenger& messenger, QString assetsPath, Hooks hooks)
    : m_messenger(messenger), m_assetsPath(std::move(assetsPath)), m_hooks(std::move(hooks)) {}

}  // namespace zelmo::engine
