/*
 * Builds provider events, signs them and posts them to a gateway's functions, waiting for each
 * answer. voiceEvent wraps a payload with event and hands it to signedDelivery, which adds the
 * timestamp and signature headers and leaves the HTTP call to deliver. The signature covers the
 * exact bytes that are posted, so the body must not be serialized again between signing and
 * sending.
 */
#include "signed_webhook.h"

#include <testing/event_loop.h>

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUuid>

namespace zelmo::backend_tests {

QByteArray SignedWebhook::event(const QString& id, const char* type, const Json& payload) {
    return QByteArray::fromStdString(Json{{"data",
                                           {{"id", id.toStdString()},
                                            {"event_type", type},
                                            {"occurred_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
                                            {"payload", payload}}}}
                                         .dump());
}

QByteArray SignedWebhook::sign(const QByteArray& key, qint64 timestamp, const QByteArray& body) {
    // Nothing separates the two parts: timestamp 1700000000 and body {} are hashed as
    // 1700000000{}.
    return QMessageAuthenticationCode::hash(QByteArray::number(timestamp) + body, key, QCryptographicHash::Sha256).toHex();
}

Reply SignedWebhook::deliver(const char* function, const QByteArray& body, const Headers& headers) const {
    static QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(m_client.url + QStringLiteral("/functions/v1/") + QLatin1String(function)));
    request.setRawHeader("Content-Type", "application/json");
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    QNetworkReply* reply = manager.post(request, body);
    // Events keep flowing during the wait, so a gateway living in this same process can answer.
    zelmo::testing::pumpUntil([reply] { return reply->isFinished(); });
    // Without an HTTP response the status attribute is unset and toInt gives 0.
    Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), {}};
    reply->deleteLater();
    return result;
}

Reply SignedWebhook::signedDelivery(const char* function, const QByteArray& body, qint64 skew, const QByteArray& key) const {
    // One reading of the time serves header and signature; two readings could straddle a second
    // and no longer match. A skew of -600 signs as of ten minutes ago.
    const qint64 now = QDateTime::currentSecsSinceEpoch() + skew;
    return deliver(function, body,
                   {{"telnyx-timestamp", QByteArray::number(now)},
                    {"telnyx-signature-hmac-sha256", sign(key.isEmpty() ? m_key : key, now, body)}});
}

int SignedWebhook::voiceEvent(const char* type, const Json& payload) const {
    return signedDelivery("telnyx-voice-webhook", event(QUuid::createUuid().toString(QUuid::WithoutBraces), type, payload)).status;
}

}  // namespace zelmo::backend_tests
