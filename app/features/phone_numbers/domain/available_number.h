#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// A number the provider offers. Its monthly cost stays the text the search sent: it is shown as is
// and sent back unchanged when the number is bought.
struct AvailableNumber {
    QString phoneNumber;  // E.164
    std::optional<QString> region;
    bool supportsVoice = true;
    bool supportsSms = true;
    bool supportsMms = false;
    std::optional<QString> monthlyCost;
    QString currency = QStringLiteral("USD");

    static AvailableNumber fromMap(const Json& map);

    bool operator==(const AvailableNumber&) const = default;
};

}  // namespace zelmo
