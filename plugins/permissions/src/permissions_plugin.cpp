/*
 * Answers microphone permission calls on a method channel from the audio inputs present at that
 * moment. The entry point builds the plug-in on the registrar's messenger and hands it over to the
 * registrar. From then on the channel's handler serves every call by itself, and nothing is
 * remembered between calls.
 */
#include "plugins/permissions_plugin.h"

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace zelmo::plugins {
namespace {

// The desktop asks no one: the microphone counts as granted when there is a capture device to use.
class PermissionsPlugin : public engine::Plugin {
public:
    explicit PermissionsPlugin(engine::BinaryMessenger& messenger)
        : m_channel(messenger, QStringLiteral("zelmo/permissions")) {
        // "check" and "request" share one path, since a request shows no prompt that could change
        // the answer.
        m_channel.setMethodCallHandler([](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
            if (call.method != QLatin1String("check") && call.method != QLatin1String("request")) {
                throw engine::ChannelError::notImplemented(call.method);
            }
            const QString permission = call.argument(QStringLiteral("permission")).toString();
            if (permission != QLatin1String("microphone")) {
                throw engine::ChannelError::notImplemented(QStringLiteral("permission ") + permission);
            }
            // The device list is read anew on each call, so plugging in a microphone turns
            // "denied" into "granted" without a restart.
            co_return QMediaDevices::audioInputs().isEmpty() ? QStringLiteral("denied") : QStringLiteral("granted");
        });
    }

private:
    engine::MethodChannel m_channel;
};

}  // namespace
}  // namespace zelmo::plugins

extern "C" void zelmo_permissions_plugin_register(ZelmoPluginRegistrarRef ref) {
    auto* registrar = zelmo::engine::PluginRegistrar::fromRef(ref);
    registrar->addPlugin(std::make_unique<zelmo::plugins::PermissionsPlugin>(registrar->messenger()));
}
