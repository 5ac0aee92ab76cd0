/*
 * Signs and checks compact tokens of the form header.claims.signature, each part in unpadded
 * base64url. Both directions run the MAC over the encoded text, so JSON key order and spacing
 * never have to be reproduced. Verification decodes the header and claims, then checks algorithm,
 * signature and times in that order, and hands out the claims only when all of them pass.
 */
#include "auth/jwt.h"

#include "http/json_text.h"

#include <base/constant_time.h>
#include <QCryptographicHash>
#include <QList>
#include <QMessageAuthenticationCode>

namespace zelmo::gateway {
namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray mac(const QByteArray& data, const QByteArray& key) {
    return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

// Returns nothing unless the part is strict base64url holding a JSON object, so verify can call
// find on the result. Without the abort flag Qt would skip invalid characters and accept altered
// text.
std::optional<Json> decodePart(const QByteArray& part) {
    const auto decoded = QByteArray::fromBase64Encoding(part, kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    Json value = JsonText::parse(decoded.decoded);
    if (value.is_discarded() || !value.is_object()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Read as a double so that a huge value such as 1e30 can still be compared, where a conversion to
// a 64-bit integer would overflow.
std::optional<double> Jwt::secondsClaim(const Json& claims, const char* name) {
    const auto it = claims.find(name);
    if (it == claims.end() || !it->is_number()) {
        return std::nullopt;
    }
    return it->get<double>();
}

QString Jwt::textClaim(const Json& claims, const char* name) {
    if (!claims.is_object()) {
        return {};
    }
    const auto it = claims.find(name);
    return it != claims.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QByteArray Jwt::sign(const Json& claims, const QByteArray& key) {
    static const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(kBase64Url);
    const QByteArray body = QByteArray::fromStdString(claims.dump()).toBase64(kBase64Url);
    const QByteArray signingInput = header + '.' + body;
    return signingInput + '.' + mac(signingInput, key).toBase64(kBase64Url);
}

Jwt::Verified Jwt::verify(const QByteArray& token, const QByteArray& key, qint64 nowSeconds, int leewaySeconds) {
    const QList<QByteArray> parts = token.split('.');
    // The split keeps empty pieces: "a.b" reports 2 parts and an empty token 1, while "a..b"
    // counts as 3 and fails in decodePart.
    if (parts.size() != 3) {
        return {std::nullopt, Failure::Malformed, QStringLiteral("Expected 3 parts in JWT; got %1").arg(parts.size())};
    }
    const auto header = decodePart(parts[0]);
    const auto claims = decodePart(parts[1]);
    if (!header || !claims) {
        return {std::nullopt, Failure::Malformed, QStringLiteral("JWT cryptographic operation failed")};
    }
    // Nothing in a header or claim is trusted to have the type it should: a number where text belongs
    // is refused like any other wrong value.
    const auto alg = header->find("alg");
    // The MAC below is HMAC-SHA256 whatever the header says, so a header naming another algorithm,
    // "none" included, is refused first. The type test must precede get_ref, which throws on a
    // value that is not a string.
    if (alg == header->end() || !alg->is_string() || alg->get_ref<const std::string&>() != "HS256") {
        return {std::nullopt, Failure::BadSignature, QStringLiteral("JWT algorithm not allowed")};
    }
    const auto signature = QByteArray::fromBase64Encoding(parts[2], kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!signature || !ConstantTime::equal(signature.decoded, mac(parts[0] + '.' + parts[1], key))) {
        return {std::nullopt, Failure::BadSignature, QStringLiteral("JWT cryptographic operation failed")};
    }
    // With exp 1000 and a leeway of 30, second 1030 still passes and 1031 is expired. A token
    // without the claim skips this check.
    if (const auto exp = secondsClaim(*claims, "exp"); exp && double(nowSeconds) > *exp + leewaySeconds) {
        return {std::nullopt, Failure::Expired, QStringLiteral("JWT expired")};
    }
    // The leeway works the other way here: nbf 1000 with 30 is accepted from second 970. The
    // failure is BadSignature, as Expired is kept for exp.
    if (const auto nbf = secondsClaim(*claims, "nbf"); nbf && double(nowSeconds) + leewaySeconds < *nbf) {
        return {std::nullopt, Failure::BadSignature, QStringLiteral("JWT not yet valid")};
    }
    return {claims, Failure::None, {}};
}

}  // namespace zelmo::gateway
