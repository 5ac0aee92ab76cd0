#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo {

// A topic the analysis found in a call ("conversation_topics").
struct AiTopic {
    QString topic;

    // Throws RowTypeError when "topic" is present but not text.
    static AiTopic fromMap(const Json& row);

    bool operator==(const AiTopic&) const = default;
};

}  // namespace zelmo
