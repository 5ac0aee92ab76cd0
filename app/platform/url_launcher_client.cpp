/*
 * Sends a link as fully encoded text over the channel and reads the answer as a bool; a
 * non-boolean answer counts as false.
 */
#include "platform/url_launcher_client.h"

#include <QCborMap>

namespace zelmo {

UrlLauncherClient::UrlLauncherClient(engine::BinaryMessenger& messenger)
    : m_channel(messenger, QStringLiteral("zelmo/url_launcher")) {}

QCoro::Task<bool> UrlLauncherClient::canLaunch(const QUrl& url) { return call(QStringLiteral("canLaunch"), url); }

QCoro::Task<bool> UrlLauncherClient::launch(const QUrl& url) { return call(QStringLiteral("launch"), url); }

QCoro::Task<bool> UrlLauncherClient::call(const QString& method, const QUrl& url) {
    // Both references are used only before the co_await: the name is the caller's temporary and is
    // gone afterwards.
    QCoro::Task<QCborValue> pending =
        m_channel.invokeMethod(method, QCborMap{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}});
    const QCborValue result = co_await pending;
    co_return result.toBool();
}

}  // namespace zelmo
