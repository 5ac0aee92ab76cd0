#pragma once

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
};

}  // namespace zelmo::ringlane
