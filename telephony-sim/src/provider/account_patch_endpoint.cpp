/*
 * Changes the account's state from a request body and answers with the state after the merge,
 * passed through maskSecrets.
 */
#include "provider/account_patch_endpoint.h"

#include "telephony_sim/provider/secret_mask.h"

namespace zelmo::telsim {

QCoro::Task<ProviderResponse> AccountPatchEndpoint::handle(ProviderRequest request) {
    if (!request.json.is_object()) {
        co_return ProviderResponse::invalidBody(QStringLiteral("The body must be a JSON object."));
    }
    // The merge runs inside update(), whose false result is reported as a failed save with status
    // 500.
    if (!m_account.update([&request](Json& data) { data.merge_patch(request.json); })) {
        co_return ProviderResponse::error(500, "10007", "Unexpected error",
                                          QStringLiteral("The account state could not be saved."));
    }
    co_return ProviderResponse::data(maskSecrets(m_account.data()));
}

}  // namespace zelmo::telsim
