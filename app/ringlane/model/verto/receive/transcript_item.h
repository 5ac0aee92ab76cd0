/*
 * Holds a transcript entry as a plain value with its own equality and renderers.
 */
#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo::ringlane {

// One entry of the assistant-conversation transcript the client keeps.
struct TranscriptItem {
    QString id;
    QString role;
    QString content;
    std::optional<QStringList> imageUrls;
    QDateTime timestamp;
    bool isPartial = false;

    Json toJson() const;
    QString toString() const;
    // isPartial takes no part: two entries that differ only in that flag are equal. Timestamps
    // compare as instants, whatever zone each is expressed in.
    bool operator==(const TranscriptItem& other) const {
        return id == other.id && role == other.role && content == other.content && timestamp == other.timestamp &&
               imageUrls == other.imageUrls;
    }
};

}  // namespace zelmo::ringlane
