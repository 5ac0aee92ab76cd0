/*
 * Turns call, message and note rows into one common entry type, so that a single list can show all
 * three. Each factory wraps its row in a RowReader named after the table, reads the required time
 * and picks title, icon and tone. Calls need the most work: their body is assembled from several
 * columns, while messages and notes take theirs from one.
 */
#include "features/contacts/domain/timeline_entry.h"

#include "core/data/row_reader.h"

#include <QStringList>

#include <cmath>

namespace zelmo {
namespace {

// What a call's status says about how it went; an unknown status as it is written.
QString callOutcome(const QString& status) {
    // Compared exactly, letter case included, so "Completed" would be returned as written.
    static const std::pair<const char*, const char*> kWords[] = {
        {"completed", "Connected"}, {"no_answer", "No answer"}, {"busy", "Busy"},         {"voicemail", "Voicemail"},
        {"failed", "Failed"},       {"canceled", "Cancelled"},  {"rejected", "Rejected"},
    };
    for (const auto& [wire, words] : kWords) {
        if (status == QLatin1String(wire)) {
            return QString::fromLatin1(words);
        }
    }
    return status;
}

// Outcome, seconds, disposition and notes, the empty ones left out.
QString callBody(const RowReader& row) {
    // A missing status becomes an empty part here and is dropped with the other empty ones below.
    QStringList parts{callOutcome(row.text("status").value_or(QString()))};
    if (const auto seconds = row.decimal("duration_seconds"); seconds && *seconds > 0) {
        // Formatted from the double, so no duration is too large to show.
        parts.append(QString::number(std::trunc(*seconds), 'f', 0) + QLatin1Char('s'));
    }
    parts.append(row.text("disposition").value_or(QString()));
    parts.append(row.text("notes").value_or(QString()));
    // Null and empty strings compare equal in Qt, so this removes both. Status "completed", 75.9
    // seconds, no disposition and the note "call back" give "Connected - 75s - call back".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" - "));
}

std::optional<QString> nameIn(const RowReader& row, const char* embed) {
    if (const auto person = row.object(embed)) {
        return person->text("full_name");
    }
    return std::nullopt;
}

// A missing or unknown direction does not equal "inbound", so such a row reads as an outbound call
// or a sent message.
bool isInbound(const RowReader& row) { return row.text("direction") == QStringLiteral("inbound"); }

}  // namespace

TimelineEntry TimelineEntry::fromCall(const Json& json) {
    const RowReader row(json, QStringLiteral("call_logs"));
    const bool inbound = isInbound(row);
    // A row without a readable time throws here and gives no entry. Only "completed" gets the
    // success tone; a missing or unknown status gets the warning one.
    return {.time = row.requiredTimestamp("started_at"),
            .title = inbound ? QStringLiteral("Inbound call") : QStringLiteral("Outbound call"),
            .body = callBody(row),
            .agentName = nameIn(row, "agent"),
            .icon = inbound ? QStringLiteral("call_received") : QStringLiteral("call_made"),
            .tone = row.text("status") == QStringLiteral("completed") ? Tone::Success : Tone::Warning};
}

TimelineEntry TimelineEntry::fromMessage(const Json& json) {
    const RowReader row(json, QStringLiteral("sms_logs"));
    return {.time = row.requiredTimestamp("created_at"),
            .title = isInbound(row) ? QStringLiteral("Message received") : QStringLiteral("Message sent"),
            .body = row.text("body"),
            .agentName = nameIn(row, "agent"),
            .icon = QStringLiteral("forum"),
            .tone = Tone::Special};
}

TimelineEntry TimelineEntry::fromNote(const Json& json) {
    const RowReader row(json, QStringLiteral("contact_notes"));
    return {.time = row.requiredTimestamp("created_at"),
            .title = QStringLiteral("Note"),
            .body = row.text("body"),
            .agentName = nameIn(row, "author"),
            .icon = QStringLiteral("sticky_note_2"),
            .tone = Tone::Info};
}

}  // namespace zelmo
