/*
 * Builds a recording from a backend row, passing the embedded call row to the call log's own
 * reader, and formats the file size for display.
 */
#include "features/calls/domain/recording.h"

#include "core/data/row_reader.h"
#include "core/utils/formatters/fmt.h"

namespace zelmo {

Recording Recording::fromMap(const Json& row, const QDateTime& now) {
    const RowReader reader(row, QStringLiteral("recordings"));
    Recording recording;
    recording.id = reader.requiredText("id");
    recording.storagePath = reader.text("storage_path");
    recording.durationSeconds = reader.truncated("duration_seconds");
    recording.fileSize = reader.truncated("file_size");
    recording.expiresAt = reader.timestamp("expires_at");
    recording.createdAt = reader.timestamp("created_at");
    // A row without an embedded call log leaves the call empty, so users of it must check first.
    if (const auto call = reader.object("call_logs")) {
        recording.call = CallLog::fromMap(call->json(), now);
    }
    return recording;
}

QString Recording::sizeLabel() const {
    return Fmt::fileSize(fileSize);
}

}  // namespace zelmo
