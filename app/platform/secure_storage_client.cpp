/*
 * Reads, writes and deletes text values by key, each as one method call that is awaited to its
 * answer. Nothing is cached here, so each read asks the channel again.
 */
#include "platform/secure_storage_client.h"

#include <QCborMap>

namespace zelmo {

SecureStorageClient::SecureStorageClient(engine::BinaryMessenger& messenger)
    : m_channel(messenger, QStringLiteral("zelmo/secure_storage")) {}

// The key is copied into the arguments before the first suspension, so the caller's string need
// not outlive the call.
QCoro::Task<std::optional<QString>> SecureStorageClient::read(const QString& key) {
    QCoro::Task<QCborValue> call = m_channel.invokeMethod(QStringLiteral("read"), QCborMap{{QStringLiteral("key"), key}});
    const QCborValue value = co_await call;
    // Tests the type and not the length, so a stored empty text is still a value, while null means
    // absent.
    co_return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

QCoro::Task<> SecureStorageClient::write(const QString& key, const QString& value) {
    QCoro::Task<QCborValue> call =
        m_channel.invokeMethod(QStringLiteral("write"), QCborMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    co_await call;
}

QCoro::Task<> SecureStorageClient::remove(const QString& key) {
    // The channel's name for this operation is "delete", not the method's own name.
    QCoro::Task<QCborValue> call = m_channel.invokeMethod(QStringLiteral("delete"), QCborMap{{QStringLiteral("key"), key}});
    co_await call;
}

}  // namespace zelmo
