#pragma once

#include "ringlane/model/verto/receive/conversation_item.h"
#include "ringlane/model/verto/receive/response_data.h"
#include "ringlane/model/verto/receive/widget_settings.h"

namespace zelmo::ringlane {

// The params of an "ai_conversation" request.
struct AiConversationParams {
    std::optional<QString> type;
    std::optional<WidgetSettings> widgetSettings;
    std::optional<ResponseData> response;
    std::optional<qint64> contentIndex;
    std::optional<QString> delta;
    std::optional<QString> itemId;
    std::optional<qint64> outputIndex;
    std::optional<QString> responseId;
    std::optional<ConversationItem> item;
    std::optional<QString> previousItemId;

    static AiConversationParams fromJson(const Json& json);
    // Diagnostics form: the scalar keys, "type" always and the others when set.
    Json toJson() const;
};

}  // namespace zelmo::ringlane
