#include "features/calls/domain/recording.h"

#include "core/data/row_reader.h"
#include "features/calls/domain/row_numbers.h"

#include <cmath>

namespace zelmo {
namespace {

constexpr qint64 kKibibyte = 1024;
constexpr qint64 kMebibyte = 1024 * 1024;

}  // namespace

Recording Recording::fromMap(const Json& row, const QDateTime& now) {
    const RowReader reader(row, QStringLiteral("recordings"));
    Recording recording;
    recording.id = reader.requiredText("id");
    recording.storagePath = reader.text("storage_path");
    recording.durationSeconds = calls::truncatedInteger(reader, "duration_seconds");
    recording.fileSize = calls::truncatedInteger(reader, "file_size");
    recording.expiresAt = reader.timestamp("expires_at");
    recording.createdAt = reader.timestamp("created_at");
    if (const auto call = reader.object("call_logs")) {
        recording.call = CallLog::fromMap(call->json(), now);
    }
    return recording;
}

QString Recording::sizeLabel() const {
    if (!fileSize || *fileSize <= 0) {
        return {};
    }
    if (*fileSize >= kMebibyte) {
        return QString::number(static_cast<double>(*fileSize) / kMebibyte, 'f', 1) + QStringLiteral(" MB");
    }
    return QString::number(std::llround(static_cast<double>(*fileSize) / kKibibyte)) + QStringLiteral(" KB");
}

}  // namespace zelmo
