/*
 * Builds the demo account's numbers, charges, balance, connection and profiles as fixed JSON, the
 * same at each call. number() makes the fields that numbers for sale and owned numbers share;
 * owned() adds the purchase fields, and charges() derives its entries from the result. The ids
 * written into the owned numbers must match the keys of the connection and messaging profile in
 * account().
 */
#include "provider/demo_numbers.h"

#include <QString>

namespace zelmo::telsim {
namespace {

// Shared by the owned numbers and their charges, so that both show the same moment.
constexpr const char* kPurchasedAt = "2026-01-05T15:00:00.000Z";

struct City {
    const char* areaCode;
    const char* locality;
    const char* state;
};

constexpr City kCities[] = {{"212", "New York", "NY"}, {"646", "New York", "NY"}, {"415", "San Francisco", "CA"},
                            {"312", "Chicago", "IL"},  {"305", "Miami", "FL"},    {"512", "Austin", "TX"}};
// Six cities with 9 numbers each give 54, and the 6 toll-free ones bring the inventory to 60.
constexpr int kLocalPerCity = 9;
constexpr int kTollFree = 6;

// A null locality leaves out both place fields, as for toll-free numbers; with a locality, the
// state must not be null either. Costs are kept as text, so "1.00" keeps its two decimals.
Json number(const std::string& phone, const char* type, const char* locality, const char* state, Json features,
            const char* upfront, const char* monthly) {
    Json entry{{"phone_number", phone},   {"number_type", type},     {"country_code", "US"}, {"features", std::move(features)},
               {"upfront_cost", upfront}, {"monthly_cost", monthly}, {"currency", "USD"}};
    if (locality) {
        entry["locality"] = locality;
        entry["administrative_area"] = state;
    }
    return entry;
}

Json inventory() {
    Json numbers = Json::array();
    for (const City& city : kCities) {
        for (int i = 0; i < kLocalPerCity; ++i) {
            // Every third local number also takes picture messages.
            Json features = i % 3 == 0 ? Json{"voice", "sms", "mms"} : Json{"voice", "sms"};
            // The suffix 10 + i runs from 10 to 18, so New York's 212 numbers go from +12125550210
            // to +12125550218. It must stay at two digits, or the number gets the wrong length.
            // None of these collides with an owned number.
            const std::string phone = "+1" + std::string(city.areaCode) + "55502" + std::to_string(10 + i);
            numbers.push_back(number(phone, "local", city.locality, city.state, std::move(features), "1.00", "1.00"));
        }
    }
    for (int i = 0; i < kTollFree; ++i) {
        // Only one digit is appended, giving +18885550200 to +18885550205, so kTollFree can't go
        // above 10.
        numbers.push_back(number("+1888555020" + std::to_string(i), "toll_free", nullptr, nullptr, Json{"voice", "sms"}, "2.00", "2.00"));
    }
    return numbers;
}

Json owned() {
    struct Owned {
        const char* id;
        const char* phone;
        const char* type;
        const char* locality;
        const char* state;
        const char* status;
    };
    const Owned demo[] = {{"pn-demo-0100", "+12125550100", "local", "New York", "NY", "active"},
                          {"pn-demo-0110", "+12125550110", "local", "New York", "NY", "active"},
                          {"pn-demo-0111", "+12125550111", "local", "New York", "NY", "active"},
                          {"pn-demo-0142", "+13105550142", "local", "Los Angeles", "CA", "active"},
                          {"pn-demo-0163", "+18885550163", "toll_free", nullptr, nullptr, "active"},
                          {"pn-demo-0187", "+16465550187", "local", "New York", "NY", "purchase-pending"}};
    Json numbers = Json::array();
    for (const Owned& entry : demo) {
        // The comparison is by content; a plain == on the two char pointers would compare
        // addresses.
        const bool tollFree = QLatin1String(entry.type) == QLatin1String("toll_free");
        // A list of plain strings becomes a JSON array, here ["voice", "sms"], not an object.
        Json owned = number(entry.phone, entry.type, entry.locality, entry.state, Json{"voice", "sms"}, tollFree ? "2.00" : "1.00",
                            tollFree ? "2.00" : "1.00");
        owned["id"] = entry.id;
        owned["status"] = entry.status;
        owned["connection_id"] = "conn-zelmo-demo";
        owned["messaging_profile_id"] = "mp-zelmo-demo";
        owned["purchased_at"] = kPurchasedAt;
        numbers.push_back(std::move(owned));
    }
    return numbers;
}

// Expects the output of owned(), since inventory entries have no "id" to build the charge id from.
// The first owned number gives "charge-pn-demo-0100" with the amount "1.00". The amount is the
// monthly cost alone, without the upfront cost.
Json charges(const Json& numbers) {
    Json ledger = Json::array();
    for (const Json& entry : numbers) {
        const std::string phone = entry["phone_number"].get<std::string>();
        ledger.push_back(Json{{"id", "charge-" + entry["id"].get<std::string>()},
                              {"at", kPurchasedAt},
                              {"description", "Number " + phone + " first month"},
                              {"amount", entry["monthly_cost"]},
                              {"currency", "USD"},
                              {"order_id", "order-demo"}});
    }
    return ledger;
}

}  // namespace

Json DemoNumbers::account() {
    // Built once and used twice below, so each charge belongs to a number in the same list.
    const Json numbers = owned();
    // Webhook addresses are left out: the stand-in shows where it sends events, the gateway's.
    return Json{{"balance", {{"balance", "125.40"}, {"credit_limit", "100.00"}, {"currency", "USD"}}},
                {"inventory", inventory()},
                {"owned_numbers", numbers},
                {"charges", charges(numbers)},
                {"credential_connections", {{"conn-zelmo-demo", {{"connection_name", "Zelmo softphones"}, {"active", true}}}}},
                {"messaging_profiles", {{"mp-zelmo-demo", {{"name", "Zelmo messaging"}, {"enabled", true}}}}},
                {"outbound_voice_profiles", {{"ovp-zelmo-demo", {{"name", "Zelmo outbound"}, {"enabled", true}}}}}};
}

}  // namespace zelmo::telsim
