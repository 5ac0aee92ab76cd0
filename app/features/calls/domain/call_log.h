#pragma once

#include "base/json.h"
#include "features/calls/domain/call_status.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace zelmo {

// One row of "call_logs" with the names of its contact, its agent and its booking (embedded as
// "contact", "agent" and "bookings" by the history select list). The backend creates and closes
// call logs; the application only reads them. Times are local.
struct CallLog {
    // A call still dialling or ringing this long after its start is taken for a leftover the
    // backend never closed, and is not shown as live.
    static constexpr std::chrono::seconds kStaleRinging{180};

    QString id;
    QString direction = QStringLiteral("outbound");
    QString fromNumber;
    QString toNumber;
    CallStatus status = CallStatus::failed;
    QDateTime startedAt;
    std::optional<QString> contactName;
    std::optional<QString> agentName;
    std::optional<QDateTime> answeredAt;
    std::optional<QDateTime> endedAt;
    std::optional<qint64> durationSeconds;
    std::optional<qint64> talkTimeSeconds;
    bool isRecorded = false;
    std::optional<QString> recordingId;
    std::optional<QString> disposition;
    std::optional<QString> bookingReference;

    // Reads a row; a missing or unreadable "started_at" reads as `now`. Throws RowTypeError for a row
    // without an id or with a column (or embed) of the wrong JSON type.
    static CallLog fromMap(const Json& row, const QDateTime& now);

    // Only "inbound" is inbound; any other direction counts as outbound.
    bool isInbound() const { return direction == QLatin1String("inbound"); }
    // The other party: the caller of an inbound call, the callee of any other.
    const QString& otherNumber() const { return isInbound() ? fromNumber : toNumber; }
    // The contact's name as stored when it is not blank, else the other party's number.
    QString displayName() const;
    // The stored duration, else whole seconds from start to end (or to `now` while the call is live),
    // never negative; none for a call that ended without either.
    std::optional<qint64> effectiveDurationSeconds(const QDateTime& now) const;
    // Whole seconds from the answer to the end (to `now` while the call is live), never negative: the
    // talk time the softphone showed for the call. The stored talk time for an answered call missing a
    // stamp; none for a call never answered.
    std::optional<qint64> talkSeconds(const QDateTime& now) const;
    // How long the call has been going (from its answer, else its start) while it has no end; the
    // stored duration once it has. Not clamped: clock skew can make it negative.
    std::chrono::milliseconds elapsed(const QDateTime& now) const;
    // Dialling or ringing for more than kStaleRinging before `now`.
    bool isStaleRinging(const QDateTime& now) const;

    bool operator==(const CallLog&) const = default;
};

}  // namespace zelmo
