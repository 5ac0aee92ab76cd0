#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// A message from push messaging as the handlers see it: its id, when it has one, and its data map.
struct PushMessage {
    std::optional<QString> messageId;
    Json data = Json::object();
};

}  // namespace zelmo
