#pragma once

#include "base/json.h"

#include "core/theme/tone.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// One privileged action the backend recorded: a row of "audit_logs" with the acting user embedded
// under "user" (none for the system's own actions). Times are local.
struct AuditEntry {
    // What the action's icon shows.
    enum class Mark {
        listen,      // headphones
        whisper,     // a speaking person
        hangUp,      // a hung-up handset
        buy,         // a cart with a plus
        release,     // a cart with a minus
        mailOut,     // outgoing mail
        campaign,    // a loudspeaker
        correction,  // an edited calendar
        create,      // a circled plus
        remove,      // a bin
        edit,        // a pencil
        other,       // a lightning bolt
    };

    QString id;
    QString action;
    QString entityType;
    QDateTime createdAt;
    std::optional<QString> entityId;
    std::optional<QString> fullName;
    std::optional<QString> email;
    std::optional<Json> oldValue;  // a JSON object
    std::optional<Json> newValue;  // a JSON object
    std::optional<QString> ipAddress;
    std::optional<QString> userAgent;

    // `now` stands in for a missing or unreadable "created_at". Throws RowTypeError for a row without
    // a text id or with a column of the wrong JSON type.
    static AuditEntry fromMap(const Json& row, const QDateTime& now);

    bool operator==(const AuditEntry&) const = default;

    // Listening in, numbers bought or released, users deleted, bulk texts, corrections and settings.
    bool isSensitive() const;
    // "attendance_correction" reads "Attendance correction".
    QString label() const;
    // Sensitive actions warn, deletions are dangerous, the rest inform.
    Tone tone() const;
    Mark mark() const;
    // The mark as a Material Icons name.
    QString icon() const;
    // What the action was about, by name, when the entry records it.
    std::optional<QString> targetName() const;
};

}  // namespace zelmo
