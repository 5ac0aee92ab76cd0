#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// One of the signed-in user's own numbers that an outgoing call may show.
struct CallerIdOption {
    QString id;
    std::optional<QString> label;
    QString number;

    // From a "phone_numbers" row; throws RowTypeError on a mistyped column.
    static CallerIdOption fromRow(const Json& row);
    bool operator==(const CallerIdOption&) const = default;
};

}  // namespace zelmo
