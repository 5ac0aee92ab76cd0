/*
 * Computes and checks the HMAC of a webhook delivery, with verify recomputing through sign what
 * the header should hold.
 */
#include "functions/webhook_signature.h"

#include <base/constant_time.h>

#include <QMessageAuthenticationCode>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace zelmo::gateway {

QByteArray WebhookSignature::sign(const QByteArray& key, const QByteArray& timestamp, const QByteArray& body) {
    return QMessageAuthenticationCode::hash(timestamp + body, key, QCryptographicHash::Sha256).toHex();
}

bool WebhookSignature::verify(const QByteArray& key, const QByteArray& timestamp, const QByteArray& signature,
                              const QByteArray& body, qint64 nowSeconds) {
    // At most 12 digits keeps the number far inside qint64, so neither the conversion nor the
    // subtraction below can overflow.
    const bool digits = !timestamp.isEmpty() && timestamp.size() <= 12 &&
                        std::all_of(timestamp.begin(), timestamp.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (!digits || key.isEmpty()) {
        return false;
    }
    // With a tolerance of 300, a timestamp 300 seconds off passes and 301 fails.
    if (std::abs(nowSeconds - timestamp.toLongLong()) > kTolerance.count()) {
        return false;
    }
    // Lowering the case lets uppercase hex match too.
    return ConstantTime::equal(signature.toLower(), sign(key, timestamp, body));
}

}  // namespace zelmo::gateway
