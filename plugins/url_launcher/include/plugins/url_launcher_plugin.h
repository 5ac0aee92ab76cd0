#pragma once

#include "engine/method_channel.h"
#include "engine/plugin.h"
#include "native_plugin_entry_points.h"

#include <QUrl>

#include <functional>

namespace zelmo::plugins {

// Opens web, mail and phone links with the desktop's handlers. Anything else (files, scripts,
// custom schemes) is refused: a link handed over by the application may come from backend data.
class UrlLauncherPlugin : public engine::Plugin {
public:
    using Opener = std::function<bool(const QUrl&)>;

    UrlLauncherPlugin(engine::BinaryMessenger& messenger, Opener opener);

    static bool isAllowed(const QUrl& url);

private:
    QCoro::Task<QCborValue> handle(const engine::MethodCall& call);

    engine::MethodChannel m_channel;
    Opener m_opener;
};

}  // namespace zelmo::plugins
