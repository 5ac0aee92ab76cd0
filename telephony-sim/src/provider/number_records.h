#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::telsim {

// The numbers side of the provider account, kept in the account's JSON:
//   "inventory"      numbers for sale: {"phone_number", "number_type" ("local" | "toll_free"),
//                    "locality", "administrative_area", "country_code", "features" (["voice", …]),
//                    "upfront_cost", "monthly_cost", "currency"}
//   "owned_numbers"  the account's numbers: the same, plus "id", "status", "connection_id",
//                    "messaging_profile_id" and "purchased_at"
//   "charges"        the ledger: {"id", "at", "description", "amount", "currency", "order_id"}
//   "balance"        {"balance", "credit_limit", "currency"}, amounts as decimal text
// and how the API shows them. Amounts are reckoned in whole cents.
class NumberRecords {
public:
    NumberRecords() = delete;

    // An amount given as decimal text ("125.40", "-3", "0.5"); nothing when it is not one.
    static std::optional<long long> cents(const Json& amount);
    static std::string amountText(long long cents);

    // A number for sale as GET /v2/available_phone_numbers shows it.
    static Json availableJson(const Json& entry);
    // An owned number as GET /v2/phone_numbers shows it.
    static Json ownedJson(const Json& entry);
    // The first element of `list` whose "phone_number" is `number` (a null pointer when none).
    static const Json* findByNumber(const Json& list, const std::string& number);
    // What the account may still spend: its balance and its credit limit.
    static long long spendableCents(const Json& account);
};

}  // namespace zelmo::telsim
