/*
 * Draws codes from the system's random source and turns them into HMAC-SHA256 digests in hex.
 */
#include "functions/reset_code.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace zelmo::gateway {

// Draws 0 to 999999 and pads with zeros: 42 becomes "000042".
QString ResetCode::generate() {
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
}

QString ResetCode::digest(const QByteArray& key, const QString& userId, const QString& code) {
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash((userId + QLatin1Char(':') + code).toUtf8(), key, QCryptographicHash::Sha256)
            .toHex());
}

}  // namespace zelmo::gateway
