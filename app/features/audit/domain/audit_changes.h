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
    // values differ (by content; a null value counts as none). The target's name is no field.
    static std::vector<AuditChange> between(const std::optional<Json>& before, const std::optional<Json>& after);
    // What the entry was about, by name ("Agent on /contacts", a user's name), as the backend
    // recorded it with the values; none for entries written before it did.
    static std::optional<QString> targetName(const std::optional<Json>& before, const std::optional<Json>& after);
    // "first_name" reads "First name"; fields whose stored names read badly have labels of their own
    // ("ring_timeout" reads "Ring time", "sss_ee" "SSS").
    static QString fieldLabel(const QString& key);
    // None reads "Not set"; true "Yes"; lists and objects item by item; a date or timestamp as a
    // date ("Mar 20, 2026", with the local time for a timestamp); other values as text with "_" read
    // as spaces, or "Empty".
    static QString displayValue(const std::optional<Json>& value);
    // The value of field `key` as people read it: pay amounts as pesos, a ring time in seconds, a
    // role by its name, a page by its name and path; any other field as displayValue(value).
    static QString displayValue(const QString& key, const std::optional<Json>& value);
};

}  // namespace zelmo
