#pragma once

#include <base/json.h>

#include <QString>

#include <optional>

namespace zelmo::gateway {

// A number as the provider describes it, in a search result or in the account's list: the fields
// that "phone_numbers" keeps and that a search answers.
struct ProviderNumber {
    QString phoneNumber;  // E.164
    QString providerId;   // empty for a number for sale
    QString status;       // ours: "active" or "pending"
    QString numberType = QStringLiteral("local");
    QString countryCode;
    QString region;
    bool supportsVoice = false;
    bool supportsSms = false;
    bool supportsMms = false;
    std::optional<QString> upfrontCost;  // decimal text, as the provider gives it
    std::optional<QString> monthlyCost;
    QString currency = QStringLiteral("USD");
    std::optional<QString> connectionId;
    std::optional<QString> messagingProfileId;
    std::optional<QString> purchasedAt;

    // Nothing when `entry` holds no E.164 "phone_number".
    static std::optional<ProviderNumber> fromJson(const Json& entry);
    // How "search-numbers" lists it.
    Json searchResult() const;
    // How "sync-numbers" hands it to the database.
    Json row() const;
};

}  // namespace zelmo::gateway
