/*
 * Checks that the account has the credential and that it is not revoked, then has the TokenBook
 * mint a token with the account's lifetime. The account is read on each request, so a changed
 * lifetime applies to the next token.
 */
#include "provider/token_endpoint.h"

#include <algorithm>

namespace zelmo::telsim {
namespace {

constexpr qint64 kDefaultLifetimeSeconds = 86400;
constexpr qint64 kLongestLifetimeSeconds = 10LL * 365 * 86400;

}  // namespace

QCoro::Task<ProviderResponse> TokenEndpoint::handle(ProviderRequest request) {
    const QString credentialId = request.arguments.value(0);
    const Json& account = m_account.data();
    const Json credentials = account.value("credentials", Json::object());
    const auto credential = credentials.is_object() ? credentials.find(credentialId.toStdString()) : credentials.end();
    // A missing "revoked" counts as false; any value other than false, even a string or null,
    // blocks the credential.
    if (credential == credentials.end() || !credential->is_object() || credential->value("revoked", Json(false)) != false) {
        co_return ProviderResponse::error(404, "10005", "Resource not found",
                                          QStringLiteral("No active telephony credential has this id."));
    }
    const Json lifetime = account.value("token_ttl_seconds", Json(kDefaultLifetimeSeconds));
    // Zero, a negative number or a non-integer falls back to 86400 s, and anything above 315360000
    // s, ten years of 365 days, is cut to that.
    const qint64 seconds = lifetime.is_number_integer() && lifetime.get<qint64>() > 0
                               ? std::min(lifetime.get<qint64>(), kLongestLifetimeSeconds)
                               : kDefaultLifetimeSeconds;
    co_return ProviderResponse::text(m_tokens.mint(credentialId, seconds), 201);
}

}  // namespace zelmo::telsim
