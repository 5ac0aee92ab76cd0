#pragma once

#include "ringlane/model/verto/receive/conversation_content.h"

#include <vector>

namespace zelmo::ringlane {

// An item of an assistant conversation. A plain-text "content" becomes one text part.
struct ConversationItem {
    std::optional<std::vector<ConversationContent>> content;
    std::optional<QString> id;
    std::optional<QString> role;
    std::optional<QString> status;
    std::optional<QString> type;

    static ConversationItem fromJson(const Json& json);
};

}  // namespace zelmo::ringlane
