/*
 * Sends a file's name, extension and bytes over a method channel in one call and gives back the
 * path that comes in answer.
 */
#include "platform/file_saver_client.h"

#include <QCborMap>

namespace zelmo {

FileSaverClient::FileSaverClient(engine::BinaryMessenger& messenger) : m_channel(messenger, QStringLiteral("zelmo/file_saver")) {}

// The reference parameters are copied into the argument map before the first suspension. Don't
// read them after the co_await, when the caller's objects may be gone.
QCoro::Task<QString> FileSaverClient::saveFile(const QString& name, const QString& extension, const QByteArray& bytes) {
    QCoro::Task<QCborValue> pending = m_channel.invokeMethod(
        QStringLiteral("saveFile"),
        QCborMap{{QStringLiteral("name"), name}, {QStringLiteral("extension"), extension}, {QStringLiteral("bytes"), bytes}});
    const QCborValue path = co_await pending;
    // An answer that is not text gives an empty path, not an exception.
    co_return path.toString();
}

}  // namespace zelmo
