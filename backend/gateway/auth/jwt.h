#pragma once

#include <base/json.h>

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmo::gateway {

// HS256 JSON web tokens.
class Jwt {
public:
    enum class Failure { None, Malformed, BadSignature, Expired };

    struct Verified {
        std::optional<Json> claims;
        Failure failure = Failure::None;
        QString message;
    };

    static QByteArray sign(const Json& claims, const QByteArray& key);
    // Checks structure, algorithm, signature and "exp"/"nbf" against `nowSeconds` with `leeway`.
    static Verified verify(const QByteArray& token, const QByteArray& key, qint64 nowSeconds, int leewaySeconds);
    // A time claim ("exp", "nbf", "iat") in seconds, whole or not and of any size; nothing when it is
    // absent or not a number.
    static std::optional<double> secondsClaim(const Json& claims, const char* name);
    // A text claim ("session_id", "url"); empty when it is absent or not text.
    static QString textClaim(const Json& claims, const char* name);
};

}  // namespace zelmo::gateway
