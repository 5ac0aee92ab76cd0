#pragma once

#include "base/clock.h"
#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>

namespace zelmo::telsim {

// The login tokens minted for telephony credentials. A token is JWT-shaped
// ("<header>.<payload>.<signature>", each base64url) with the payload {"sub": credential id,
// "iat", "exp" (Unix seconds), "jti"}; the signalling server lets it log in until "exp" on the clock.
class TokenBook {
public:
    explicit TokenBook(Clock& clock) : m_clock(clock) {}

    QString mint(const QString& credentialId, qint64 lifetimeSeconds);
    // The credential a token was minted for, while it has not expired; nothing for any other text.
    std::optional<QString> credentialOf(const QString& token) const;
    // Drops every token of a deleted credential, so none logs in anew.
    void forget(const QString& credentialId);

    // Every minted token, masked: {"credential_id", "token", "issued_at", "expires_at"}.
    Json stateJson() const;

private:
    struct Minted {
        QString credentialId;
        QDateTime issuedAt;
        QDateTime expiresAt;
    };

    Clock& m_clock;
    std::map<QString, Minted> m_tokens;
};

}  // namespace zelmo::telsim
