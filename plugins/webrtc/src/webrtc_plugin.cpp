#include "plugins/webrtc_plugin.h"

#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

namespace zelmo::plugins {
namespace {

// The channel is in place so that callers get a clear "unavailable" until the media engine behind
// it lands.
class WebRtcPlugin : public engine::Plugin {
public:
    explicit WebRtcPlugin(engine::BinaryMessenger& messenger) : m_channel(messenger, QStringLiteral("zelmo/webrtc")) {
        m_channel.setMethodCallHandler([](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
            throw engine::ChannelError(QStringLiteral("unavailable"),
                                       call.method + QStringLiteral(": WebRTC is not available in this build"));
            co_return QCborValue();
        });
    }

private:
    engine::MethodChannel m_channel;
};

}  // namespace
}  // namespace zelmo::plugins

extern "C" void zelmo_webrtc_plugin_register(ZelmoPluginRegistrarRef ref) {
    auto* registrar = zelmo::engine::PluginRegistrar::fromRef(ref);
    registrar->addPlugin(std::make_unique<zelmo::plugins::WebRtcPlugin>(registrar->messenger()));
}
