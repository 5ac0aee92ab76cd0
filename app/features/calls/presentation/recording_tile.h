#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

class Clock;
struct Recording;

// What one row of the recordings list shows, worked out once when the list arrives: the call's name,
// the details line, and whether the recording can still be played (and if not, or only after a
// recovery, the note saying so).
struct RecordingTile {
    QString recordingId;
    QString title;               // the call's display name, "Unknown call" without a call
    std::optional<bool> inbound;  // the call's direction; none without a call
    QString subtitle;            // the details joined by "  -  ", the note last
    std::optional<QString> note;
    bool playable = false;
    QString age;  // how long ago the recording was made

    static RecordingTile of(const Recording& recording, const Clock& clock);
    // The play button's tooltip: "Play", or the note of a recording that cannot be played.
    QString playToolTip() const { return playable ? QStringLiteral("Play") : note.value_or(QString()); }

    bool operator==(const RecordingTile&) const = default;
};

}  // namespace zelmo
