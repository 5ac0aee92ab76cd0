#pragma once

#include "base/json.h"

#include "core/theme/tone.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// One item of a contact's activity: a call, a message or a note.
struct TimelineEntry {
    QDateTime time;  // local
    QString title;
    std::optional<QString> body;
    // The agent of a call or message, the author of a note.
    std::optional<QString> agentName;
    // A Material Icons name; the UI kit maps it to its glyph.
    QString icon;
    Tone tone = Tone::Neutral;

    // Items from rows of the timeline's reads of "call_logs", "sms_logs" and "contact_notes". Throw
    // RowTypeError for a mistyped column or a missing or unreadable time.
    static TimelineEntry fromCall(const Json& row);
    static TimelineEntry fromMessage(const Json& row);
    static TimelineEntry fromNote(const Json& row);

    bool operator==(const TimelineEntry&) const = default;
};

}  // namespace zelmo
