#include "plugins/url_launcher_plugin.h"

#include "engine/plugin_registrar.h"

#include <QDesktopServices>

namespace zelmo::plugins {

UrlLauncherPlugin::UrlLauncherPlugin(engine::BinaryMessenger& messenger, Opener opener)
    : m_channel(messenger, QStringLiteral("zelmo/url_launcher")), m_opener(std::move(opener)) {
    m_channel.setMethodCallHandler([this](const engine::MethodCall& call) { return handle(call); });
}

bool UrlLauncherPlugin::isAllowed(const QUrl& url) {
    if (!url.isValid()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) {
        return !url.path().isEmpty();
    }
    return false;
}

QCoro::Task<QCborValue> UrlLauncherPlugin::handle(const engine::MethodCall& call) {
    const QUrl url(call.argument(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (call.method == QLatin1String("canLaunch")) {
        co_return isAllowed(url);
    }
    if (call.method != QLatin1String("launch")) {
        throw engine::ChannelError::notImplemented(call.method);
    }
    if (!isAllowed(url)) {
        throw engine::ChannelError(QStringLiteral("refused"), QStringLiteral("only web, mail and phone links open"));
    }
    co_return m_opener(url);
}

}  // namespace zelmo::plugins

extern "C" void zelmo_url_launcher_plugin_register(ZelmoPluginRegistrarRef ref) {
    auto* registrar = zelmo::engine::PluginRegistrar::fromRef(ref);
    registrar->addPlugin(std::make_unique<zelmo::plugins::UrlLauncherPlugin>(
        registrar->messenger(), [](const QUrl& url) { return QDesktopServices::openUrl(url); }));
}
