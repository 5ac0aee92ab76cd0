// Tokens and the headers that carry them: the project key (header or query), the bearer token, and
// claims of any shape signed with the real key, so the readers after the signature check are reached.
// Input: apikey line, Authorization line, claims JSON.
#include "fuzz_support.h"

#include "auth/jwt.h"
#include "http/json_text.h"

using namespace zelmo;
using namespace zelmo::gateway;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Keys& shared = fuzzing::keys();
    const auto input = fuzzing::parts(data, size, 3);
    const QByteArray& apiKey = input[0];
    const QByteArray& authorization = input[1];
    const QByteArray& claimsText = input[2];
    const qint64 now = shared.authenticator.nowSeconds();

    // Nothing unsigned verifies.
    const auto plain = Jwt::verify(apiKey, shared.store.signingKey(), now, 30);
    fuzzing::require(!plain.claims || plain.failure == Jwt::Failure::None, "claims returned with a failure");

    HttpRequest request;
    request.method = QStringLiteral("GET");
    request.headers.insert("apikey", apiKey);
    request.headers.insert("authorization", authorization);
    request.query.append({QStringLiteral("apikey"), QString::fromUtf8(authorization)});
    const auto outcome = shared.authenticator.authenticate(request);
    if (outcome.identity) {
        fuzzing::require(outcome.failure == RequestAuthenticator::Failure::None, "identity with a failure");
        (void)outcome.identity->userId();
    }
    request.headers.remove("apikey");
    (void)shared.authenticator.checkApiKey(request);

    // Claims of any shape, properly signed.
    const Json claims = JsonText::parse(claimsText);
    if (claims.is_object()) {
        const QByteArray token = Jwt::sign(claims, shared.store.signingKey());
        const auto verified = Jwt::verify(token, shared.store.signingKey(), now, 30);
        fuzzing::require(verified.claims.has_value() || verified.failure != Jwt::Failure::None, "silent refusal");
        const auto identity = shared.authenticator.identityFromToken(token);
        if (identity.identity) {
            (void)identity.identity->userId();
            (void)Jwt::secondsClaim(identity.identity->claims, "exp");
        }
    }
    return 0;
}
