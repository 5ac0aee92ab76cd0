/*
 * Moves an owned number back to the inventory within one account update, so both lists change
 * before the account is saved. `released` carries a copy of the entry out of the callback; it
 * decides between 404 and success and supplies the answer.
 */
#include "provider/number_release_endpoint.h"

#include "provider/number_records.h"

namespace zelmo::telsim {

QCoro::Task<ProviderResponse> NumberReleaseEndpoint::handle(ProviderRequest request) {
    const std::string id = request.arguments.value(0).toStdString();
    std::optional<Json> released;
    const bool saved = m_account.update([&](Json& data) {
        Json& owned = data["owned_numbers"];
        if (!owned.is_array()) {
            return;
        }
        for (auto it = owned.begin(); it != owned.end(); ++it) {
            if (it->is_object() && it->value("id", Json()) == id) {
                released = *it;
                // Erasing invalidates the iterator, so the copy is taken before and the loop ends
                // right after.
                owned.erase(it);
                break;
            }
        }
        if (released) {
            Json forSale = *released;
            // Strips what the purchase added, so the entry is back in its for-sale form and a
            // later order gives it a new id.
            for (const char* key : {"id", "status", "connection_id", "messaging_profile_id", "purchased_at"}) {
                forSale.erase(key);
            }
            data["inventory"].push_back(std::move(forSale));
        }
    });
    if (!released) {
        co_return ProviderResponse::notFound();
    }
    if (!saved) {
        co_return ProviderResponse::error(500, "10007", "Unexpected error", QStringLiteral("The account state could not be saved."));
    }
    Json answer = NumberRecords::ownedJson(*released);
    answer["status"] = "deleted";
    co_return ProviderResponse::data(std::move(answer));
}

}  // namespace zelmo::telsim
