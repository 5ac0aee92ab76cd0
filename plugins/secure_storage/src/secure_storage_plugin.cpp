/*
 * Turns read, write and delete calls on the channel into backend operations with a time limit. The
 * handler checks the method and its arguments, then awaits run(), which wraps the matching backend
 * call in a TimedBackendCall. The status that comes back becomes a value, a null or a channel
 * error. The registration at the end joins the plug-in to the keychain backend and the system
 * clock.
 */
#include "plugins/secure_storage_plugin.h"

#include "engine/plugin_registrar.h"
#include "plugins/keychain_backend.h"
#include "plugins/timed_backend_call.h"

namespace zelmo::plugins {

SecureStoragePlugin::SecureStoragePlugin(engine::BinaryMessenger& messenger,
                                         std::unique_ptr<SecureStorageBackend> backend, Clock& clock,
                                         std::chrono::milliseconds timeout)
    : m_channel(messenger, QStringLiteral("zelmo/secure_storage")),
      m_backend(std::move(backend)),
      m_clock(clock),
      m_timeout(timeout) {
    m_channel.setMethodCallHandler([this](const engine::MethodCall& call) { return handle(call); });
}

QCoro::Task<SecureStorageBackend::Result> SecureStoragePlugin::run(const QString& method, const QString& key,
                                                                    const QString& value) {
    // The strings are captured by copy: run() takes them by reference, and the text its caller
    // passes is a temporary that is gone while the operation is still running.
    TimedBackendCall call(m_clock, m_timeout, [this, method, key, value](SecureStorageBackend::Callback done) {
        if (method == QLatin1String("read")) {
            m_backend->read(key, std::move(done));
        } else if (method == QLatin1String("write")) {
            m_backend->write(key, value, std::move(done));
        } else {
            // The handler lets only three methods through, so what is left here is "delete".
            m_backend->remove(key, std::move(done));
        }
    });
    const SecureStorageBackend::Result result = co_await call;
    co_return result;
}

QCoro::Task<QCborValue> SecureStoragePlugin::handle(const engine::MethodCall& call) {
    const bool known = call.method == QLatin1String("read") || call.method == QLatin1String("write") ||
                       call.method == QLatin1String("delete");
    if (!known) {
        throw engine::ChannelError::notImplemented(call.method);
    }
    const QString key = call.argument(QStringLiteral("key")).toString();
    const QCborValue value = call.argument(QStringLiteral("value"));
    // A key that is missing or is not text converts to an empty string and is refused here. Read
    // and delete may leave the value out; a write needs a string, though an empty one passes.
    if (key.isEmpty() || (call.method == QLatin1String("write") && !value.isString())) {
        throw engine::ChannelError(QStringLiteral("bad_arguments"), QStringLiteral("a key (and a text value) is needed"));
    }
    QCoro::Task<SecureStorageBackend::Result> running = run(call.method, key, value.toString());
    const SecureStorageBackend::Result result = co_await running;
    switch (result.status) {
    case SecureStorageBackend::Status::Ok:
        co_return call.method == QLatin1String("read") ? QCborValue(result.value) : QCborValue(QCborValue::Null);
    case SecureStorageBackend::Status::NotFound:
        // A missing entry is an answer, not an error: a read gives null, and deleting what is not
        // there looks the same as a delete that worked.
        co_return QCborValue(QCborValue::Null);
    case SecureStorageBackend::Status::Failed:
        break;
    }
    // The reason goes to the caller, never the key or the value.
    throw engine::ChannelError(QStringLiteral("unavailable"), QStringLiteral("secure storage is unavailable: ") + result.error);
}

}  // namespace zelmo::plugins

extern "C" void zelmo_secure_storage_plugin_register(ZelmoPluginRegistrarRef ref) {
    auto* registrar = zelmo::engine::PluginRegistrar::fromRef(ref);
    registrar->addPlugin(std::make_unique<zelmo::plugins::SecureStoragePlugin>(
        registrar->messenger(), std::make_unique<zelmo::plugins::KeychainBackend>(QStringLiteral("Zelmo Call Center")),
        zelmo::Clock::system()));
}
