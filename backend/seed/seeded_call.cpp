/*
 * Turns a call kept in memory into a JSON row for a bulk insert and gives the matching column list
 * with SQL types. Unset values become JSON null, by one helper each for strings, times and other
 * optionals.
 */
#include "seeded_call.h"

#include <QStringList>

namespace zelmo::seed {
namespace {

// An empty string means "not set" here; as '' it would not be valid for the uuid columns, such as
// recording_id.
Json textOrNull(const QString& value) {
    return value.isEmpty() ? Json(nullptr) : Json(value.toStdString());
}

Json timeOrNull(const std::optional<QDateTime>& time) {
    return time ? Json(time->toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr);
}

// Tests whether there is a value, not what it is, so a duration of 0 stays 0 and does not become
// null.
template <typename T>
Json valueOrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

// The keys must match the names in columns(), so a new field has to be added in both places.
// created_at repeats startedAt, so the row looks as if it was logged when the call began.
Json SeededCall::row() const {
    return Json{{"id", id.toStdString()},
                {"telnyx_call_control_id", textOrNull(controlId)},
                {"direction", direction.toStdString()},
                {"from_number", fromNumber.toStdString()},
                {"to_number", toNumber.toStdString()},
                {"status", status.toStdString()},
                {"started_at", timeOrNull(startedAt)},
                {"answered_at", timeOrNull(answeredAt)},
                {"ended_at", timeOrNull(endedAt)},
                {"duration_seconds", valueOrNull(durationSeconds)},
                {"talk_time_seconds", valueOrNull(talkSeconds)},
                {"is_recorded", recorded},
                {"recording_id", textOrNull(recordingId)},
                {"disposition", textOrNull(disposition)},
                {"notes", textOrNull(notes)},
                {"hangup_cause", textOrNull(hangupCause)},
                {"cost", valueOrNull(cost)},
                {"contact_id", textOrNull(contactId)},
                {"user_id", textOrNull(userId)},
                {"booking_id", textOrNull(bookingId)},
                {"created_at", timeOrNull(startedAt)}};
}

// Each entry is a column name and its PostgreSQL type. The list is built once, so the returned
// reference stays valid.
const QStringList& SeededCall::columns() {
    static const QStringList list{
        QStringLiteral("id uuid"),           QStringLiteral("telnyx_call_control_id text"),
        QStringLiteral("direction text"),    QStringLiteral("from_number text"),
        QStringLiteral("to_number text"),    QStringLiteral("status text"),
        QStringLiteral("started_at timestamptz"), QStringLiteral("answered_at timestamptz"),
        QStringLiteral("ended_at timestamptz"),   QStringLiteral("duration_seconds integer"),
        QStringLiteral("talk_time_seconds integer"), QStringLiteral("is_recorded boolean"),
        QStringLiteral("recording_id uuid"), QStringLiteral("disposition text"),
        QStringLiteral("notes text"),        QStringLiteral("hangup_cause text"),
        QStringLiteral("cost numeric"),      QStringLiteral("contact_id uuid"),
        QStringLiteral("user_id uuid"),      QStringLiteral("booking_id uuid"),
        QStringLiteral("created_at timestamptz")};
    return list;
}

}  // namespace zelmo::seed
