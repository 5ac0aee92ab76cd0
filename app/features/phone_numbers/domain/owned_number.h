#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// One of the account's numbers as the administration lists it.
struct OwnedNumber {
    QString id;
    QString phoneNumber;  // E.164
    QString numberType = QStringLiteral("local");
    bool supportsVoice = true;
    bool supportsSms = true;
    bool supportsMms = false;
    std::optional<QString> callerIdName;
    std::optional<QString> assignedUserId;
    std::optional<QString> assignedUserName;
    QString routingType = QStringLiteral("user");
    std::optional<double> monthlyCost;
    QString status = QStringLiteral("active");

    // A row of "phone_numbers" with the assigned profile embedded as "assigned". Missing values take
    // the defaults above; any column of the wrong type, the provider's ids included, fails the read.
    static OwnedNumber fromMap(const Json& row);

    bool operator==(const OwnedNumber&) const = default;
};

}  // namespace zelmo
