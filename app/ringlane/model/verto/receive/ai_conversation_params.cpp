/*
 * Parses the params of an assistant conversation event and writes a reduced form back. Flat keys
 * are read directly, while nested objects go to the fromJson() of their own type. A key that is
 * absent leaves its field unset, so one struct serves events that carry different keys.
 */
#include "ringlane/model/verto/receive/ai_conversation_params.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

AiConversationParams AiConversationParams::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("params"));
    AiConversationParams params;
    params.type = row.text("type");
    if (const auto settings = row.object("widget_settings")) {
        params.widgetSettings = WidgetSettings::fromJson(settings->json());
    }
    if (const auto response = row.object("response")) {
        params.response = ResponseData::fromJson(response->json());
    }
    params.contentIndex = row.integer("content_index");
    params.delta = row.text("delta");
    params.itemId = row.text("item_id");
    params.outputIndex = row.integer("output_index");
    params.responseId = row.text("response_id");
    if (const auto item = row.object("item")) {
        params.item = ConversationItem::fromJson(item->json());
    }
    params.previousItemId = row.text("previous_item_id");
    return params;
}

// Not the inverse of fromJson(): widget settings, response and item are left out, so parsing the
// result again loses them.
Json AiConversationParams::toJson() const {
    Json json;
    // Writing "type" first, as null if unset, also makes the result an object in every case.
    json["type"] = type ? Json(type->toStdString()) : Json(nullptr);
    const auto putText = [&json](const char* key, const std::optional<QString>& value) {
        if (value) {
            json[key] = value->toStdString();
        }
    };
    // Tests presence, not value, so an index of 0 is still written.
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
