/*
 * Reads a conversation item, bringing the forms its "content" may take into one list of parts.
 */
#include "ringlane/model/verto/receive/conversation_item.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

ConversationItem ConversationItem::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("item"));
    ConversationItem item;
    const auto content = json.find("content");
    if (content != json.end() && !content->is_null()) {
        // From here the list exists even if it stays empty: [] or a number gives an empty list,
        // while a missing or null "content" leaves it unset. The text "hello" gives one part of
        // type "text".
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
    item.id = row.text("id");
    item.role = row.text("role");
    item.status = row.text("status");
    item.type = row.text("type");
    return item;
}

}  // namespace zelmo::ringlane
