#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// A pending callback with the contact it is for (none of the contact's fields when it has gone).
struct DueCallback {
    QString id;
    QDateTime scheduledFor;  // local time
    std::optional<QString> notes;
    std::optional<QString> contactId;
    std::optional<QString> contactName;
    std::optional<QString> contactPhone;

    // Throws RowTypeError for a row without an id or a readable "scheduled_for".
    static DueCallback fromMap(const Json& row);

    bool operator==(const DueCallback&) const = default;
};

}  // namespace zelmo
