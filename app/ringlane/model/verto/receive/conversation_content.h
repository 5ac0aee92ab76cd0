#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// One part of an assistant-conversation item: spoken transcript, text or an image reference.
struct ConversationContent {
    std::optional<QString> transcript;
    std::optional<QString> type;
    std::optional<QString> text;
    std::optional<QString> imageUrl;  // "image_url"."url"

    static ConversationContent fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace zelmo::ringlane
