#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "ringlane/utils/logging/call_report_event_type.h"

#include <QString>

#include <deque>
#include <vector>

namespace zelmo::ringlane {

// The bounded log of one call's milestones that travels with its call report. Levels are
// "debug" < "info" < "warning" < "error"; any other level counts as "debug".
class CallReportLogCollector {
public:
    explicit CallReportLogCollector(int maxEntries = 1000, QString minLevel = QStringLiteral("debug"),
                                    Clock& clock = Clock::system());

    void addLog(const QString& level, const QString& message, const Json& context = nullptr);
    void logEvent(CallReportEventType type, const Json& context, const QString& level, const QString& message);

    void logCallStarted(const QString& callId, const QString& callerNumber, const QString& destinationNumber,
                        const QString& direction);
    void logCallEnded(const QString& callId, const QString& reason);
    void logIceGatheringStateChanged(const QString& callId, const QString& state);
    void logSignalingStateChanged(const QString& callId, const QString& state);
    void logIceConnectionStateChanged(const QString& callId, const QString& state);
    // The call-setup breakdown lines of the latency tracker, each with its "level" (default "info")
    // and "message" (default empty).
    void addTimingLines(const std::vector<Json>& lines);

    // Oldest first.
    Json getLogsJson() const;
    std::size_t size() const { return m_entries.size(); }

private:
    int m_maxEntries;
    QString m_minLevel;
    Clock& m_clock;
    std::deque<Json> m_entries;
};

}  // namespace zelmo::ringlane
