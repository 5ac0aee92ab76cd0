#pragma once

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// One field an audited action changed: its value before (none when it had none) and after.
struct AuditChange {
    QString key;
    std::optional<Json> before;
    std::optional<Json> after;
};

// What an audit entry's recorded values say changed, and how values read to people.
class AuditChanges {
public:
    AuditChanges() = delete;

    // The keys of `before` in their order, then the keys only `after` has, kept where the two
    // values differ (by content; a null value counts as none).
    static std::vector<AuditChange> between(const std::optional<Json>& before, const std::optional<Json>& after);
    // "first_name" reads "First name".
    static QString fieldLabel(const QString& key);
    // None reads "Not set"; true "Yes"; lists and objects item by item; a date or timestamp as a
    // date ("Mar 20, 2026", with the local time for a timestamp); other values as text with "_" read
    // as spaces, or "Empty".
    static QString displayValue(const std::optional<Json>& value);
};

}  // namespace zelmo
