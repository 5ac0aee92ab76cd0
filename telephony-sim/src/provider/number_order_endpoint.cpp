/*
 * Sells numbers from the account's inventory in two phases. The handler first checks the whole
 * request without changing the account, copying each wanted entry into `bought` and adding up the
 * cost; a refusal ends it there. One account update then debits the balance, moves each number to
 * the owned numbers and writes its charges to the ledger. The handler does not suspend between the
 * two phases, so the entries it checked are the ones it sells. Sums are whole cents, and stored
 * amounts are decimal text.
 */
#include "provider/number_order_endpoint.h"

#include "provider/number_records.h"

#include <QUuid>

#include <algorithm>

namespace zelmo::telsim {
namespace {

// Orders, charges and bought numbers each get their id here, a random UUID written without braces.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// An optional id naming an entry of the account's `collection`.
bool knownOrAbsent(const Json& account, const Json& body, const char* key, const char* collection) {
    // An explicit null counts as absent, so a caller may send the field either way.
    const Json id = body.value(key, Json());
    if (id.is_null()) {
        return true;
    }
    // The collection is an object keyed by id, so looking up the key is enough. An id that is not
    // a string is refused like an unknown one.
    const Json entries = account.value(collection, Json::object());
    return id.is_string() && entries.is_object() && entries.contains(id.get<std::string>());
}

// Builds one ledger entry. It has an id of its own, while `orderId` ties the entries of one order
// together. The cents become text here: 12540 is stored as "125.40".
Json charge(const std::string& at, const std::string& description, long long cents, const Json& currency, const QString& orderId) {
    return Json{{"id", newId().toStdString()},     {"at", at},           {"description", description},
                {"amount", NumberRecords::amountText(cents)}, {"currency", currency}, {"order_id", orderId.toStdString()}};
}

}  // namespace

QCoro::Task<ProviderResponse> NumberOrderEndpoint::handle(ProviderRequest request) {
    const Json& body = request.json;
    // A body that is no object, a missing list, a value that is no array and an empty array all
    // end in the same refusal below.
    const Json wanted = body.is_object() ? body.value("phone_numbers", Json()) : Json();
    if (!wanted.is_array() || wanted.empty()) {
        co_return ProviderResponse::invalidBody(QStringLiteral("Expected {\"phone_numbers\": [{\"phone_number\": \"+1…\"}]}."));
    }
    const Json& account = m_account.data();
    if (!knownOrAbsent(account, body, "connection_id", "credential_connections")) {
        co_return ProviderResponse::error(422, "10015", "Invalid connection_id", QStringLiteral("No connection has this id."));
    }
    if (!knownOrAbsent(account, body, "messaging_profile_id", "messaging_profiles")) {
        co_return ProviderResponse::error(422, "10015", "Invalid messaging_profile_id",
                                          QStringLiteral("No messaging profile has this id."));
    }
    // This is a copy, and the `entry` pointers found below point into it, so they stay valid for
    // the whole loop.
    const Json inventory = account.value("inventory", Json::array());
    std::vector<Json> bought;
    long long total = 0;
    for (const Json& item : wanted) {
        const Json number = item.is_object() ? item.value("phone_number", Json()) : Json();
        const Json* entry = number.is_string() ? NumberRecords::findByNumber(inventory, number.get<std::string>()) : nullptr;
        // A number named twice would be charged twice.
        const bool repeated = std::any_of(bought.begin(), bought.end(),
                                          [&number](const Json& earlier) { return earlier.value("phone_number", Json()) == number; });
        if (!entry || repeated) {
            co_return ProviderResponse::error(
                422, "85001", "Number not available",
                QStringLiteral("%1 is not available for purchase.")
                    .arg(number.is_string() ? QString::fromStdString(number.get<std::string>()) : QStringLiteral("A number")));
        }
        // A missing or unreadable cost counts as 0. An upfront cost of "1.00" and a monthly cost
        // of "1.50" add 250 cents.
        total += NumberRecords::cents(entry->value("upfront_cost", Json("0"))).value_or(0) +
                 NumberRecords::cents(entry->value("monthly_cost", Json("0"))).value_or(0);
        bought.push_back(*entry);
    }
    // Spending right up to the limit is allowed: with a balance of "5.00" and a credit limit of
    // "10.00", an order of 1500 cents passes and one of 1501 is refused.
    if (total > NumberRecords::spendableCents(account)) {
        co_return ProviderResponse::error(422, "10010", "Insufficient funds",
                                          QStringLiteral("The account's balance and credit limit do not cover this order."));
    }

    const QString orderId = newId();
    // Taken once, so that the charges, the purchase times and the order itself carry the same
    // moment.
    const std::string now = m_clock.now().toUTC().toString(Qt::ISODateWithMs).toStdString();
    Json ordered = Json::array();
    // The callback runs before update() returns, which is why it may capture the handler's locals
    // by reference.
    const bool saved = m_account.update([&](Json& data) {
        Json& balance = data["balance"];
        if (!balance.is_object()) {
            balance = Json::object();
        }
        // The balance may fall below zero, as far as the credit limit lets it: "5.00" less 1200
        // cents is stored as "-7.00".
        const long long left = NumberRecords::cents(balance.value("balance", Json("0"))).value_or(0) - total;
        balance["balance"] = NumberRecords::amountText(left);
        // A missing list starts as null here, and the first push_back turns it into an array.
        Json& owned = data["owned_numbers"];
        Json& charges = data["charges"];
        Json& forSale = data["inventory"];
        // Each number is taken by value, because the loop body adds fields to it and finally moves
        // it away.
        for (Json number : bought) {
            const std::string phone = number["phone_number"].get<std::string>();
            // Takes out each entry with this phone number, so a number listed twice in the
            // inventory does not stay on sale.
            forSale.erase(std::remove_if(forSale.begin(), forSale.end(),
                                         [&phone](const Json& entry) { return entry.value("phone_number", Json()) == phone; }),
                          forSale.end());
            const Json currency = number.value("currency", Json("USD"));
            for (const auto& [key, label] : {std::pair{"upfront_cost", " upfront"}, std::pair{"monthly_cost", " first month"}}) {
                const long long cents = NumberRecords::cents(number.value(key, Json("0"))).value_or(0);
                // A cost of zero leaves no ledger entry: "1.00" upfront and "0.00" monthly give
                // one charge, not two.
                if (cents > 0) {
                    charges.push_back(charge(now, "Number " + phone + label, cents, currency, orderId));
                }
            }
            // From here the entry is an owned number. NumberReleaseEndpoint finds it by this id
            // and takes these five fields off again, so a field added here belongs in its list
            // too.
            number["id"] = newId().toStdString();
            number["status"] = "active";
            number["connection_id"] = body.value("connection_id", Json());
            number["messaging_profile_id"] = body.value("messaging_profile_id", Json());
            number["purchased_at"] = now;
            ordered.push_back(Json{{"id", number["id"]}, {"phone_number", phone}, {"status", "success"}});
            // The move comes last, since it empties `number` and the answer's line above still
            // needs the id.
            owned.push_back(std::move(number));
        }
    });
    if (!saved) {
        co_return ProviderResponse::error(500, "10007", "Unexpected error", QStringLiteral("The account state could not be saved."));
    }
    co_return ProviderResponse::data(Json{{"id", orderId.toStdString()},
                                          {"record_type", "number_order"},
                                          {"status", "success"},
                                          {"phone_numbers", std::move(ordered)},
                                          {"connection_id", body.value("connection_id", Json())},
                                          {"messaging_profile_id", body.value("messaging_profile_id", Json())},
                                          {"created_at", now}});
}

}  // namespace zelmo::telsim
