/*
 * Renders a transcript entry as JSON and as text for display or logs.
 */
#include "ringlane/model/verto/receive/transcript_item.h"

namespace zelmo::ringlane {

Json TranscriptItem::toJson() const {
    Json json;
    json["id"] = id.toStdString();
    json["role"] = role.toStdString();
    json["content"] = content.toStdString();
    // An unset list leaves the key out, while a set but empty list is written as [].
    if (imageUrls) {
        Json urls = Json::array();
        for (const QString& url : *imageUrls) {
            urls.push_back(url.toStdString());
        }
        json["imageUrls"] = std::move(urls);
    }
    // Local time with milliseconds and no zone offset, so the same instant gives different text on
    // machines in different zones.
    json["timestamp"] = timestamp.toLocalTime().toString(Qt::ISODateWithMs).toStdString();
    json["isPartial"] = isPartial;
    return json;
}

QString TranscriptItem::toString() const {
    // All six values go into one arg call, so "%" sequences in the content are not taken as
    // markers.
    return QStringLiteral("TranscriptItem(id: %1, role: %2, content: %3, imageUrls: %4, timestamp: %5, isPartial: %6)")
        .arg(id, role, content,
             imageUrls ? QStringLiteral("[%1]").arg(imageUrls->join(QStringLiteral(", "))) : QStringLiteral("null"),
             timestamp.toLocalTime().toString(Qt::ISODateWithMs), isPartial ? u"true" : u"false");
}

}  // namespace zelmo::ringlane
