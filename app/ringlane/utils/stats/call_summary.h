#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// The head of a call report.
struct CallSummary {
    QString callId;
    std::optional<QString> destinationNumber;
    std::optional<QString> callerNumber;
    QString direction;  // "outbound" or "inbound"
    QString state;      // the call's state name when the report is made
    std::optional<double> durationSeconds;
    std::optional<QString> voiceSdkId;
    QString sdkVersion = QStringLiteral("4.4.0");
    std::optional<QString> startTimestamp;
    std::optional<QString> endTimestamp;

    // Absent and empty optional texts are left out.
    Json toJson() const;
};

}  // namespace zelmo::ringlane
