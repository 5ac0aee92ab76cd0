/*
 * Mints login tokens in the form of a JWT and remembers them until their credential is forgotten.
 * A token is recognised by looking it up in m_tokens, not by checking its signature, so one that
 * this book did not mint is unknown to it. Times come from the given clock, which therefore also
 * decides when a token expires.
 */
#include "telephony_sim/provider/token_book.h"

#include "telephony_sim/provider/secret_mask.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QUuid>

namespace zelmo::telsim {
namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// Eight 32-bit words make 32 bytes, the length of an HS256 signature.
constexpr int kSignatureWords = 8;

QByteArray encoded(const Json& json) {
    return QByteArray::fromStdString(json.dump()).toBase64(kBase64Url);
}

QString isoTime(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate);
}

}  // namespace

QString TokenBook::mint(const QString& credentialId, qint64 lifetimeSeconds) {
    const QDateTime issued = m_clock.now();
    const QDateTime expires = issued.addSecs(lifetimeSeconds);
    Json payload;
    payload["sub"] = credentialId.toStdString();
    payload["iat"] = issued.toSecsSinceEpoch();
    payload["exp"] = expires.toSecsSinceEpoch();
    // The random id makes two tokens differ even when they are minted for one credential in the
    // same second.
    payload["jti"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    QByteArray signature(kSignatureWords * sizeof(quint32), '\0');
    // The signature is random bytes, not a hash of the header and payload.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(signature.data()), kSignatureWords);
    const QString token = QString::fromLatin1(encoded(Json{{"alg", "HS256"}, {"typ", "JWT"}}) + '.' + encoded(payload) +
                                              '.' + signature.toBase64(kBase64Url));
    // Whole seconds, as the payload says, so a reader of "exp" and the login agree on the instant.
    m_tokens[token] = Minted{credentialId, issued, QDateTime::fromSecsSinceEpoch(expires.toSecsSinceEpoch(), Qt::UTC)};
    return token;
}

// The instant of expiry is already too late: minted at 100.7 s for 60 s, a token has exp 160 and
// is refused from 160.0 s on.
std::optional<QString> TokenBook::credentialOf(const QString& token) const {
    const auto found = m_tokens.find(token);
    if (found == m_tokens.end() || m_clock.now() >= found->second.expiresAt) {
        return std::nullopt;
    }
    return found->second.credentialId;
}

// Drops all tokens of the credential at once, so they stop working before they expire.
void TokenBook::forget(const QString& credentialId) {
    std::erase_if(m_tokens, [&](const auto& entry) { return entry.second.credentialId == credentialId; });
}

Json TokenBook::stateJson() const {
    Json tokens = Json::array();
    for (const auto& [token, minted] : m_tokens) {
        // The token is masked, as it would still serve as a login if shown whole.
        tokens.push_back(Json{{"credential_id", minted.credentialId.toStdString()},
                              {"token", maskedSecret(token).toStdString()},
                              {"issued_at", isoTime(minted.issuedAt).toStdString()},
                              {"expires_at", isoTime(minted.expiresAt).toStdString()}});
    }
    return tokens;
}

}  // namespace zelmo::telsim
