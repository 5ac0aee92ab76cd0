/*
 * Asks for the microphone permission over a method channel and reduces the textual answer to a
 * bool.
 */
#include "platform/permissions_client.h"

#include <QCborMap>

namespace zelmo {

PermissionsClient::PermissionsClient(engine::BinaryMessenger& messenger)
    : m_channel(messenger, QStringLiteral("zelmo/permissions")) {}

QCoro::Task<bool> PermissionsClient::microphoneGranted() {
    QCoro::Task<QCborValue> pending =
        m_channel.invokeMethod(QStringLiteral("request"), QCborMap{{QStringLiteral("permission"), QStringLiteral("microphone")}});
    const QCborValue status = co_await pending;
    // Only the exact text "granted" counts; "denied" or an answer that is not text gives false. An
    // exception from the call passes to the caller instead.
    co_return status.toString() == QLatin1String("granted");
}

}  // namespace zelmo
