/*
 * Removes one credential and answers with what it held. The record is copied out of the account
 * before the erase, and the token book is told to forget the id afterwards.
 */
#include "provider/credential_delete_endpoint.h"

namespace zelmo::telsim {

QCoro::Task<ProviderResponse> CredentialDeleteEndpoint::handle(ProviderRequest request) {
    const QString credentialId = request.arguments.value(0);
    const std::string key = credentialId.toStdString();
    const Json credentials = m_account.data().value("credentials", Json::object());
    // The contains() test must come first, because reading a missing key of a const object is
    // undefined. A record without a "revoked" flag counts as active, while a flag with a value
    // other than false counts as revoked.
    if (!credentials.is_object() || !credentials.contains(key) || !credentials[key].is_object() ||
        credentials[key].value("revoked", Json(false)) != false) {
        co_return ProviderResponse::error(404, "10005", "Resource not found",
                                          QStringLiteral("No active telephony credential has this id."));
    }
    Json removed{{"record_type", "telephony_credential"}, {"id", key}};
    removed.update(credentials[key]);
    removed.erase("revoked");
    m_account.update([&](Json& data) { data["credentials"].erase(key); });
    m_tokens.forget(credentialId);
    co_return ProviderResponse::data(std::move(removed));
}

}  // namespace zelmo::telsim
