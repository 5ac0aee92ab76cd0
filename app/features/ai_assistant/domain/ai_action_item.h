#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// A follow-up the analysis suggests ("conversation_action_items").
struct AiActionItem {
    QString id;
    QString description;
    QString priority = QStringLiteral("normal");
    std::optional<QDateTime> dueAt;  // local time; none when absent or unreadable

    // Throws RowTypeError without an id or with a text column of another type.
    static AiActionItem fromMap(const Json& row);

    bool operator==(const AiActionItem&) const = default;
};

}  // namespace zelmo
