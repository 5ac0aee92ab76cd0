#pragma once

#include <QByteArray>

#include <chrono>

namespace zelmo::gateway {

// The provider signs each webhook delivery: header telnyx-timestamp carries decimal Unix seconds and
// telnyx-signature-hmac-sha256 the lowercase hex HMAC-SHA256, keyed with the webhook key, of the
// timestamp text followed directly by the raw body. A delivery is accepted only within a few minutes
// of the gateway's clock, either way, so a captured one cannot be replayed later.
class WebhookSignature {
public:
    static constexpr std::chrono::seconds kTolerance{300};

    static QByteArray sign(const QByteArray& key, const QByteArray& timestamp, const QByteArray& body);
    static bool verify(const QByteArray& key, const QByteArray& timestamp, const QByteArray& signature,
                       const QByteArray& body, qint64 nowSeconds);
};

}  // namespace zelmo::gateway
