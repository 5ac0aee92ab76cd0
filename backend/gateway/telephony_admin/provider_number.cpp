/*
 * Reads one provider JSON entry into a ProviderNumber and writes it out again in two shapes, one
 * for search answers and one for the database. Reading is lenient: apart from the phone number, a
 * member that is missing or of the wrong kind becomes a default or nothing instead of failing the
 * entry. The helpers do that checking, so fromJson can chain them without testing each level.
 * Optional text that is missing leaves as JSON null, not as an empty string.
 */
#include "telephony_admin/provider_number.h"

#include "records/phone_number_check.h"

#include <QRegularExpression>

namespace zelmo::gateway {
namespace {

// The is_object() test comes first because value() throws on any other kind of JSON. Absent keys,
// nulls, numbers and nested values all give nullopt.
std::optional<QString> textAt(const Json& object, const char* key) {
    const Json value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_string() ? std::optional(QString::fromStdString(value.get<std::string>())) : std::nullopt;
}

// Decimal text only: the database casts it.
std::optional<QString> amountAt(const Json& object, const char* key) {
    // One to nine digits, then optionally a dot and one to four more: "1.00" passes, while "-1",
    // ".5" and "1.23456" give nothing. A cost sent as a JSON number is dropped too, because textAt
    // takes strings only.
    static const QRegularExpression decimal(QStringLiteral("^\\d{1,9}(\\.\\d{1,4})?$"));
    const std::optional<QString> text = textAt(object, key);
    return text && decimal.match(*text).hasMatch() ? text : std::nullopt;
}

// A "location" of Miami and a "state" of FL give "Miami, FL". One without the other stands alone
// with no comma, and neither gives an empty string. If a type repeats, its last entry wins.
QString regionOf(const Json& regions) {
    QString locality;
    QString state;
    for (const Json& region : regions.is_array() ? regions : Json::array()) {
        const QString type = textAt(region, "region_type").value_or(QString());
        if (type == QLatin1String("location")) {
            locality = textAt(region, "region_name").value_or(QString());
        } else if (type == QLatin1String("state")) {
            state = textAt(region, "region_name").value_or(QString());
        }
    }
    return locality.isEmpty() || state.isEmpty() ? locality + state : locality + QStringLiteral(", ") + state;
}

Json optionalText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }

}  // namespace

std::optional<ProviderNumber> ProviderNumber::fromJson(const Json& entry) {
    const std::optional<QString> phone = textAt(entry, "phone_number");
    // A non-object entry has no phone here and stops at this check, so the value() calls on entry
    // below can rely on an object.
    if (!phone || !PhoneNumberCheck::isE164(*phone)) {
        return std::nullopt;
    }
    ProviderNumber number;
    number.phoneNumber = *phone;
    number.providerId = textAt(entry, "id").value_or(QString());
    // Any status that contains "pending" becomes "pending"; everything else, a missing status
    // included, becomes "active".
    number.status = textAt(entry, "status").value_or(QStringLiteral("active")).contains(QLatin1String("pending"))
                        ? QStringLiteral("pending")
                        : QStringLiteral("active");
    number.numberType = textAt(entry, "phone_number_type").value_or(QStringLiteral("local")) == QLatin1String("toll_free")
                            ? QStringLiteral("toll_free")
                            : QStringLiteral("local");
    number.countryCode = textAt(entry, "country_iso_alpha2").value_or(QString());
    // The region list is a fallback: it is consulted only while the country code is still empty,
    // so the first non-empty "country_code" entry is kept.
    for (const Json& region : entry.value("region_information", Json::array())) {
        if (number.countryCode.isEmpty() && textAt(region, "region_type") == QStringLiteral("country_code")) {
            number.countryCode = textAt(region, "region_name").value_or(QString());
        }
    }
    number.region = regionOf(entry.value("region_information", Json()));
    for (const Json& feature : entry.value("features", Json::array())) {
        const QString name = textAt(feature, "name").value_or(QString());
        // Each flag is or-ed with its old value, so a later feature in the list cannot clear one
        // set earlier.
        number.supportsVoice = number.supportsVoice || name == QLatin1String("voice");
        number.supportsSms = number.supportsSms || name == QLatin1String("sms");
        number.supportsMms = number.supportsMms || name == QLatin1String("mms");
    }
    const Json cost = entry.value("cost_information", Json::object());
    number.upfrontCost = amountAt(cost, "upfront_cost");
    number.monthlyCost = amountAt(cost, "monthly_cost");
    number.currency = textAt(cost, "currency").value_or(QStringLiteral("USD"));
    number.connectionId = textAt(entry, "connection_id");
    number.messagingProfileId = textAt(entry, "messaging_profile_id");
    number.purchasedAt = textAt(entry, "purchased_at");
    return number;
}

Json ProviderNumber::searchResult() const {
    return Json{{"phone_number", phoneNumber.toStdString()},
                {"region", region.isEmpty() ? Json() : Json(region.toStdString())},
                {"number_type", numberType.toStdString()},
                {"supports_voice", supportsVoice},
                {"supports_sms", supportsSms},
                {"supports_mms", supportsMms},
                {"upfront_cost", optionalText(upfrontCost)},
                {"monthly_cost", optionalText(monthlyCost)},
                {"currency", currency.toStdString()}};
}

// Unlike searchResult(), this carries the provider's id, status and profile links, and leaves out
// region, upfront cost and currency.
Json ProviderNumber::row() const {
    return Json{{"phone_number", phoneNumber.toStdString()},
                {"telnyx_number_id", providerId.isEmpty() ? Json() : Json(providerId.toStdString())},
                {"status", status.toStdString()},
                {"number_type", numberType.toStdString()},
                {"country_code", countryCode.isEmpty() ? Json() : Json(countryCode.toStdString())},
                {"supports_voice", supportsVoice},
                {"supports_sms", supportsSms},
                {"supports_mms", supportsMms},
                {"connection_id", optionalText(connectionId)},
                {"messaging_profile_id", optionalText(messagingProfileId)},
                {"monthly_cost", optionalText(monthlyCost)},
                {"purchased_at", optionalText(purchasedAt)}};
}

}  // namespace zelmo::gateway
