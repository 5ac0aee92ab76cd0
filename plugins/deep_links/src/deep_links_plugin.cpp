#include "plugins/deep_links_plugin.h"

#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

namespace zelmo::plugins {
namespace {

// This platform starts the program without a link, and no link reaches a running program, so the
// channels exist (the backend client's authentication listens on them) and stay quiet.
class DeepLinksPlugin : public engine::Plugin {
public:
    explicit DeepLinksPlugin(engine::BinaryMessenger& messenger)
        : m_methods(messenger, QStringLiteral("zelmo/deep_links")),
          m_events(messenger, QStringLiteral("zelmo/deep_links/events")) {
        m_methods.setMethodCallHandler([](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
            if (call.method == QLatin1String("getInitialLink")) {
                co_return QCborValue(QCborValue::Null);
            }
            throw engine::ChannelError::notImplemented(call.method);
        });
        m_events.setStreamHandler([](const QCborValue&, std::shared_ptr<engine::EventSink>) {});
    }

private:
    engine::MethodChannel m_methods;
    engine::EventChannel m_events;
};

}  // namespace
}  // namespace zelmo::plugins

extern "C" void zelmo_deep_links_plugin_register(ZelmoPluginRegistrarRef ref) {
    auto* registrar = zelmo::engine::PluginRegistrar::fromRef(ref);
    registrar->addPlugin(std::make_unique<zelmo::plugins::DeepLinksPlugin>(registrar->messenger()));
}
