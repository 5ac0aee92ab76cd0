/*
 * Holds the login settings with their defaults, and turns the two optional timeouts into durations
 * through accessors that supply a fallback.
 */
#pragma once

#include "ringlane/model/region.h"
#include "ringlane/utils/logging/log_level.h"

#include <QString>

#include <chrono>
#include <optional>

namespace zelmo::ringlane {

// Connection settings shared by every kind of login.
struct Config {
    QString callerName;
    QString callerNumber;
    std::optional<QString> pushDeviceToken;
    std::optional<bool> autoReconnect;
    LogLevel logLevel = LogLevel::error;
    bool debug = true;
    Region region = Region::autoRegion;
    std::optional<qint64> reconnectionTimeout;  // ms
    std::optional<qint64> pushAnswerTimeout;    // ms
    qint64 callReportInterval = 5000;           // ms
    QString callReportLogLevel = QStringLiteral("debug");
    int callReportMaxLogEntries = 1000;

    // Only an unset value falls back, here to 60 seconds; a stored 0 stays 0 ms.
    std::chrono::milliseconds reconnectionTimeoutOrDefault() const {
        return std::chrono::milliseconds(reconnectionTimeout.value_or(60000));
    }
    // Falls back to 10 seconds when unset, so read the timeout here rather than from the raw
    // optional field.
    std::chrono::milliseconds pushAnswerTimeoutOrDefault() const {
        return std::chrono::milliseconds(pushAnswerTimeout.value_or(10000));
    }
};

}  // namespace zelmo::ringlane
