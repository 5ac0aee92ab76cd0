/*
 * Turns the account's stored number entries into the shapes the API answers with, and converts
 * amounts between decimal text and whole cents. The functions keep no account state of their own.
 * The shapes for sale and owned numbers share the region, feature and cost builders, so both show
 * these parts alike. Fields missing from an entry come out as a default or null, or are left out
 * of the regions.
 */
#include "provider/number_records.h"

#include <QRegularExpression>

#include <cstdlib>

namespace zelmo::telsim {
namespace {

Json regionJson(const Json& entry) {
    Json regions = Json::array();
    // Pairs the region type shown to callers with the entry's own key, as the two differ for the
    // locality and the state.
    const std::pair<const char*, const char*> kinds[] = {
        {"country_code", "country_code"}, {"location", "locality"}, {"state", "administrative_area"}};
    for (const auto& [type, key] : kinds) {
        const Json value = entry.value(key, Json());
        // A part that is absent or not text is left out: an entry with only the country code "US"
        // gives a single region.
        if (value.is_string()) {
            regions.push_back(Json{{"region_type", type}, {"region_name", value}});
        }
    }
    return regions;
}

// Wraps each name in an object, so ["voice"] becomes [{"name": "voice"}].
Json featuresJson(const Json& entry) {
    Json features = Json::array();
    for (const Json& name : entry.value("features", Json::array())) {
        features.push_back(Json{{"name", name}});
    }
    return features;
}

Json costJson(const Json& entry) {
    return Json{{"upfront_cost", entry.value("upfront_cost", Json("0.00"))},
                {"monthly_cost", entry.value("monthly_cost", Json("0.00"))},
                {"currency", entry.value("currency", Json("USD"))}};
}

}  // namespace

std::optional<long long> NumberRecords::cents(const Json& amount) {
    // At least one digit must stand before the point, so ".5" is refused. Twelve whole digits at
    // most keep the product below within a long long.
    static const QRegularExpression decimal(QStringLiteral("^(-?)(\\d{1,12})(?:\\.(\\d{1,4}))?$"));
    if (!amount.is_string()) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = decimal.match(QString::fromStdString(amount.get<std::string>()));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Sub-cent digits round half away from zero.
    const QString fraction = (match.captured(3) + QStringLiteral("0000")).left(4);
    // Works in hundredths of a cent: "0.125" gives 1250, and (1250 + 50) / 100 is 13 cents. The
    // sign is put back only after rounding, so "-0.125" gives -13.
    const long long hundredths = match.captured(2).toLongLong() * 10000 + fraction.toLongLong();
    const long long rounded = (hundredths + 50) / 100;
    return match.captured(1).isEmpty() ? rounded : -rounded;
}

// The sign is written apart from the digits, because -5 / 100 is 0 and would lose the minus: -5
// becomes "-0.05". A remainder below 10 needs the extra zero.
std::string NumberRecords::amountText(long long cents) {
    const long long whole = std::llabs(cents);
    return (cents < 0 ? "-" : "") + std::to_string(whole / 100) + "." + (whole % 100 < 10 ? "0" : "") +
           std::to_string(whole % 100);
}

Json NumberRecords::availableJson(const Json& entry) {
    return Json{{"record_type", "available_phone_number"},
                {"phone_number", entry.value("phone_number", Json())},
                {"phone_number_type", entry.value("number_type", Json("local"))},
                {"best_effort", false},
                {"reservable", true},
                {"region_information", regionJson(entry)},
                {"features", featuresJson(entry)},
                {"cost_information", costJson(entry)}};
}

// Some stored keys are renamed on the way out: "number_type" is shown as "phone_number_type" and
// "country_code" as "country_iso_alpha2".
Json NumberRecords::ownedJson(const Json& entry) {
    return Json{{"id", entry.value("id", Json())},
                {"record_type", "phone_number"},
                {"phone_number", entry.value("phone_number", Json())},
                {"status", entry.value("status", Json("active"))},
                {"phone_number_type", entry.value("number_type", Json("local"))},
                {"country_iso_alpha2", entry.value("country_code", Json("US"))},
                {"connection_id", entry.value("connection_id", Json())},
                {"messaging_profile_id", entry.value("messaging_profile_id", Json())},
                {"region_information", regionJson(entry)},
                {"features", featuresJson(entry)},
                {"cost_information", costJson(entry)},
                {"purchased_at", entry.value("purchased_at", Json())}};
}

// The pointer leads into `list` itself, so it holds only while that list lives and is not changed.
const Json* NumberRecords::findByNumber(const Json& list, const std::string& number) {
    if (!list.is_array()) {
        return nullptr;
    }
    for (const Json& entry : list) {
        if (entry.is_object() && entry.value("phone_number", Json()) == number) {
            return &entry;
        }
    }
    return nullptr;
}

// A missing or unreadable amount counts as 0. The sum can be negative: a balance of "-7.00" with a
// credit limit of "5.00" gives -200.
long long NumberRecords::spendableCents(const Json& account) {
    const Json balance = account.value("balance", Json::object());
    if (!balance.is_object()) {
        return 0;
    }
    return cents(balance.value("balance", Json("0"))).value_or(0) + cents(balance.value("credit_limit", Json("0"))).value_or(0);
}

}  // namespace zelmo::telsim
