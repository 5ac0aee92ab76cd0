#pragma once

#include "base/json.h"
#include "features/calls/domain/call_log.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// One row of "recordings" with its call log embedded under "call_logs". Times are local.
struct Recording {
    QString id;
    std::optional<QString> storagePath;
    std::optional<qint64> durationSeconds;
    std::optional<qint64> fileSize;
    std::optional<QDateTime> expiresAt;  // end of the retention period
    std::optional<QDateTime> createdAt;
    std::optional<CallLog> call;

    // Reads a row; `now` stands in for the embedded call's missing start. Throws RowTypeError for a
    // row without an id or with a column of the wrong JSON type.
    static Recording fromMap(const Json& row, const QDateTime& now);

    // "1.5 MB" from one mebibyte on, "512 KB" below it, empty without a positive size.
    QString sizeLabel() const;
    // The audio is stored in the backend.
    bool isPlayable() const { return storagePath && !storagePath->isEmpty(); }
    // Past its retention period; a recording without one never expires.
    bool isExpired(const QDateTime& now) const { return expiresAt && *expiresAt < now; }

    bool operator==(const Recording&) const = default;
};

}  // namespace zelmo
