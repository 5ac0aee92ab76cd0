#include "ringlane/model/verto/receive/ai_conversation_params.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

AiConversationParams AiConversationParams::fromJson(const Json& json) {
    AiConversationParams params;
    params.type = JsonReader::text(json, "type");
    if (const Json* settings = JsonReader::object(json, "widget_settings")) {
        params.widgetSettings = WidgetSettings::fromJson(*settings);
    }
    if (const Json* response = JsonReader::object(json, "response")) {
        params.response = ResponseData::fromJson(*response);
    }
    params.contentIndex = JsonReader::integer(json, "content_index");
    params.delta = JsonReader::text(json, "delta");
    params.itemId = JsonReader::text(json, "item_id");
    params.outputIndex = JsonReader::integer(json, "output_index");
    params.responseId = JsonReader::text(json, "response_id");
    if (const Json* item = JsonReader::object(json, "item")) {
        params.item = ConversationItem::fromJson(*item);
    }
    params.previousItemId = JsonReader::text(json, "previous_item_id");
    return params;
}

Json AiConversationParams::toJson() const {
    Json json;
    json["type"] = type ? Json(type->toStdString()) : Json(nullptr);
    const auto putText = [&json](const char* key, const std::optional<QString>& value) {
        if (value) {
            json[key] = value->toStdString();
        }
    };
    if (contentIndex) {
        json["content_index"] = *contentIndex;
    }
    putText("delta", delta);
    putText("item_id", itemId);
    if (outputIndex) {
        json["output_index"] = *outputIndex;
    }
    putText("response_id", responseId);
    putText("previous_item_id", previousItemId);
    return json;
}

}  // namespace zelmo::ringlane
