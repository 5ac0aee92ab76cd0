#include "ringlane/model/verto/receive/conversation_content.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

ConversationContent ConversationContent::fromJson(const Json& json) {
    JsonReader::requireObject(json, "content part");
    ConversationContent content;
    content.transcript = JsonReader::text(json, "transcript");
    content.type = JsonReader::text(json, "type");
    content.text = JsonReader::text(json, "text");
    if (const Json* image = JsonReader::object(json, "image_url")) {
        content.imageUrl = JsonReader::text(*image, "url");
    }
    return content;
}

Json ConversationContent::toJson() const {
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
