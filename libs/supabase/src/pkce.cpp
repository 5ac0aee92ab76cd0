/*
 * Produces the PKCE verifier and its S256 challenge. The 56 random bytes become 112 hex
 * characters, within the 43 to 128 that PKCE allows.
 */
#include "supabase/pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace zelmo::supabase {

QString Pkce::newVerifier() {
    std::array<quint32, 14> words{};  // 56 bytes
    QRandomGenerator::system()->generate(words.begin(), words.end());
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(sizeof words)).toHex());
}

// The 32-byte digest encodes to 43 characters once the padding is dropped.
QString Pkce::challengeFor(const QString& verifier) {
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace zelmo::supabase
