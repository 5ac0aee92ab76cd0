/*
 * Turns a recording and its optional call into the ready-made texts and flags of one list row,
 * with the clock deciding expiry and age.
 */
#include "features/calls/presentation/recording_tile.h"

#include "core/utils/formatters/fmt.h"
#include "core/utils/phone/phone.h"
#include "features/calls/domain/recording.h"

#include "base/clock.h"

#include <QStringList>

namespace zelmo {

RecordingTile RecordingTile::of(const Recording& recording, const Clock& clock) {
    RecordingTile tile;
    tile.recordingId = recording.id;
    // Expiry is tested first, so it wins even over a playable file. Only this branch leaves
    // `playable` false.
    if (recording.isExpired(clock.now())) {
        tile.note = QStringLiteral("Deleted after its retention period");
    } else if (recording.isPlayable()) {
        tile.playable = true;
    } else {
        tile.playable = true;
        tile.note = QStringLiteral("Click Play to recover the file from Telnyx");
    }

    QStringList parts;
    if (recording.call) {
        tile.title = recording.call->displayName();
        tile.inbound = recording.call->isInbound();
        parts << Phone::format(recording.call->otherNumber()) << recording.call->agentName.value_or(QString());
    } else {
        tile.title = QStringLiteral("Unknown call");
    }
    if (recording.durationSeconds) {
        parts << Fmt::seconds(recording.durationSeconds);
    }
    parts << recording.sizeLabel() << tile.note.value_or(QString());
    // Dropping the empty parts before joining avoids doubled separators: without an agent name,
    // the number is followed directly by the duration.
    parts.removeAll(QString());
    tile.subtitle = parts.join(QStringLiteral("  -  "));
    tile.age = Fmt::relative(recording.createdAt, clock);
    return tile;
}

}  // namespace zelmo
