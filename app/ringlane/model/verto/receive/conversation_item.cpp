#include "ringlane/model/verto/receive/conversation_item.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

ConversationItem ConversationItem::fromJson(const Json& json) {
    JsonReader::requireObject(json, "item");
    ConversationItem item;
    const auto content = json.find("content");
    if (content != json.end() && !content->is_null()) {
        item.content.emplace();
        if (content->is_string()) {
            ConversationContent part;
            part.type = QStringLiteral("text");
            part.text = QString::fromStdString(content->get_ref<const std::string&>());
            item.content->push_back(std::move(part));
        } else if (content->is_array()) {
            for (const Json& part : *content) {
                item.content->push_back(ConversationContent::fromJson(part));
            }
        }
    }
    item.id = JsonReader::text(json, "id");
    item.role = JsonReader::text(json, "role");
    item.status = JsonReader::text(json, "status");
    item.type = JsonReader::text(json, "type");
    return item;
}

}  // namespace zelmo::ringlane
