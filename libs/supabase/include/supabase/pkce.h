#pragma once

#include <QString>

namespace zelmo::supabase {

// Proof key for code exchange: a flow that ends in a link back to the application keeps a random
// verifier here and sends only its challenge, so an authorization code caught on its way is useless
// to anyone without the verifier.
class Pkce {
public:
    static constexpr const char* kMethod = "s256";

    // 112 hexadecimal digits from the system's secure random source.
    static QString newVerifier();
    // base64url(SHA-256(verifier)) without padding.
    static QString challengeFor(const QString& verifier);
};

}  // namespace zelmo::supabase
