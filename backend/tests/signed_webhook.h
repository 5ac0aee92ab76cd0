#pragma once

#include "backend_client.h"

#include <QByteArray>
#include <QList>
#include <QPair>

namespace zelmo::backend_tests {

// Delivers provider events to the running gateway's webhook functions the way the provider does:
// no project key or token, signed with a webhook key.
class SignedWebhook {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    SignedWebhook(const BackendClient& client, QByteArray key) : m_client(client), m_key(std::move(key)) {}

    // {"data": {"id", "event_type", "occurred_at", "payload"}}
    static QByteArray event(const QString& id, const char* type, const Json& payload);
    // HMAC-SHA256 over the timestamp text followed by the raw body, in lowercase hex.
    static QByteArray sign(const QByteArray& key, qint64 timestamp, const QByteArray& body);

    Reply deliver(const char* function, const QByteArray& body, const Headers& headers) const;
    // Signed now (plus `skew` seconds) with the key, or with `key` when one is given.
    Reply signedDelivery(const char* function, const QByteArray& body, qint64 skew = 0, const QByteArray& key = {}) const;
    // A fresh event of `type` to "telnyx-voice-webhook"; the reply's status.
    int voiceEvent(const char* type, const Json& payload) const;

private:
    const BackendClient& m_client;
    QByteArray m_key;
};

}  // namespace zelmo::backend_tests
