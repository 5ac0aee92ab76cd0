#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// What a call push left for the next connection. On this platform only the voice SDK id that the
// server hands out ever fills it.
struct PushMetaData {
    std::optional<QString> callerName;
    std::optional<QString> callerNumber;
    std::optional<QString> callId;
    std::optional<QString> voiceSdkId;
    bool isAnswer = false;
    bool isDecline = false;

    // Reads the stored metadata object; a key of another type than text (or bool for the two
    // flags) throws std::invalid_argument.
    static PushMetaData fromJson(const Json& json);
};

}  // namespace zelmo::ringlane
