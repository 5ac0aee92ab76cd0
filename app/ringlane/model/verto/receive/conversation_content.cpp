/*
 * Converts one content part between JSON and its struct, flattening the image object to its URL on
 * reading and wrapping it again on writing.
 */
#include "ringlane/model/verto/receive/conversation_content.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

ConversationContent ConversationContent::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("content part"));
    ConversationContent content;
    content.transcript = row.text("transcript");
    content.type = row.text("type");
    content.text = row.text("text");
    if (const auto image = row.object("image_url")) {
        // An image object without "url" leaves imageUrl unset, and toJson() then drops the whole
        // "image_url" key.
        content.imageUrl = image->text("url");
    }
    return content;
}

Json ConversationContent::toJson() const {
    // Starts as an object so that a part with nothing set gives {} and not null.
    Json json = Json::object();
    if (transcript) {
        json["transcript"] = transcript->toStdString();
    }
    if (type) {
        json["type"] = type->toStdString();
    }
    if (text) {
        json["text"] = text->toStdString();
    }
    if (imageUrl) {
        json["image_url"] = Json{{"url", imageUrl->toStdString()}};
    }
    return json;
}

}  // namespace zelmo::ringlane
