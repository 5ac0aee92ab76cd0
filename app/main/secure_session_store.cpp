#include "main/secure_session_store.h"

#include "engine/channel_error.h"

namespace zelmo {
namespace {

// The service and key the session has always been kept under, so one stored by an earlier build
// still restores.
const QString kKey = QStringLiteral("auth_session");

}  // namespace

SecureSessionStore::SecureSessionStore(engine::BinaryMessenger& messenger) : m_storage(messenger) {}

QCoro::Task<std::optional<QByteArray>> SecureSessionStore::load() {
    std::optional<QString> stored;
    try {
        stored = co_await m_storage.read(kKey);
    } catch (const engine::ChannelError&) {
        co_return std::nullopt;
    }
    co_return stored ? std::optional<QByteArray>(stored->toUtf8()) : std::nullopt;
}

QCoro::Task<bool> SecureSessionStore::save(QByteArray session) {
    try {
        co_await m_storage.write(kKey, QString::fromUtf8(session));
    } catch (const engine::ChannelError&) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> SecureSessionStore::clear() {
    try {
        co_await m_storage.remove(kKey);
    } catch (const engine::ChannelError&) {
        co_return false;
    }
    co_return true;
}

}  // namespace zelmo
