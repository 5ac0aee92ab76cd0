/*
 * Collects JSON log entries for one call in a bounded queue. The named log methods build a context
 * and pass it to logEvent, which adds the event type; that method and addTimingLines both end in
 * addLog, the one place that filters by level, stamps the time and evicts. getLogsJson copies the
 * queue out and leaves it as it was.
 */
#include "ringlane/utils/logging/call_report_log_collector.h"

#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/stats/report_timestamp.h"

namespace zelmo::ringlane {
namespace {

// "debug" and unknown levels share 0, so a minimum of "warning" (2) drops "info" (1) and keeps
// "error" (3), and an unknown minimum lets everything through.
int levelOrder(const QString& level) {
    if (level == QLatin1String("info")) return 1;
    if (level == QLatin1String("warning")) return 2;
    if (level == QLatin1String("error")) return 3;
    return 0;
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace

CallReportLogCollector::CallReportLogCollector(int maxEntries, QString minLevel, Clock& clock)
    : m_maxEntries(maxEntries), m_minLevel(std::move(minLevel)), m_clock(clock) {}

void CallReportLogCollector::addLog(const QString& level, const QString& message, const Json& context) {
    if (levelOrder(level) < levelOrder(m_minLevel)) {
        return;
    }
    Json entry;
    // The time is that of this call, not of the event described, which matters for timing lines
    // added afterwards.
    entry["timestamp"] = utf8(reportTimestamp(m_clock.now()));
    entry["level"] = utf8(level);
    entry["message"] = utf8(message);
    // A null context, the default, leaves the key out altogether.
    if (!context.is_null()) {
        entry["context"] = context;
    }
    m_entries.push_back(std::move(entry));
    // Checked after the insert, so the newest entry wins: with a limit of 1000, entry 1001 pushes
    // out the first. A limit of 0 keeps nothing.
    if (static_cast<int>(m_entries.size()) > m_maxEntries) {
        m_entries.pop_front();
        GlobalLogger::w(QStringLiteral("Call report log is full; the oldest entry was dropped"));
    }
}

void CallReportLogCollector::logEvent(CallReportEventType type, const Json& context, const QString& level,
                                      const QString& message) {
    Json full;
    full["eventType"] = utf8(toString(type));
    // A context that is not an object is left out, but the entry is still logged with its event
    // type. Keys are copied after "eventType", so a context key of that name would replace it.
    if (context.is_object()) {
        for (const auto& [key, value] : context.items()) {
            full[key] = value;
        }
    }
    addLog(level, message, full);
}

void CallReportLogCollector::logCallStarted(const QString& callId, const QString& callerNumber,
                                            const QString& destinationNumber, const QString& direction) {
    logEvent(CallReportEventType::callStarted,
             Json{{"callId", utf8(callId)},
                  {"direction", utf8(direction)},
                  {"destinationNumber", utf8(destinationNumber)},
                  {"callerNumber", utf8(callerNumber)}},
             QStringLiteral("info"), QStringLiteral("Call started"));
}

void CallReportLogCollector::logCallEnded(const QString& callId, const QString& reason) {
    logEvent(CallReportEventType::callEnded, Json{{"callId", utf8(callId)}, {"reason", utf8(reason)}},
             QStringLiteral("info"), QStringLiteral("Call ended"));
}

// The three state-change methods log at "debug", so any minimum from "info" upwards leaves only
// the call's start and end among the named events.
void CallReportLogCollector::logIceGatheringStateChanged(const QString& callId, const QString& state) {
    logEvent(CallReportEventType::iceGatheringStateChanged,
             Json{{"callId", utf8(callId)}, {"iceGatheringState", utf8(state)}}, QStringLiteral("debug"),
             QStringLiteral("ICE gathering state: ") + state);
}

void CallReportLogCollector::logSignalingStateChanged(const QString& callId, const QString& state) {
    logEvent(CallReportEventType::signalingStateChanged,
             Json{{"callId", utf8(callId)}, {"signalingState", utf8(state)}}, QStringLiteral("debug"),
             QStringLiteral("Signaling state: ") + state);
}

void CallReportLogCollector::logIceConnectionStateChanged(const QString& callId, const QString& state) {
    logEvent(CallReportEventType::iceConnectionStateChanged,
             Json{{"callId", utf8(callId)}, {"iceConnectionState", utf8(state)}}, QStringLiteral("debug"),
             QStringLiteral("ICE connection state: ") + state);
}

void CallReportLogCollector::addTimingLines(const std::vector<Json>& lines) {
    for (const Json& line : lines) {
        // The Json defaults make value() return whatever type is stored, so a level of 5 falls
        // back to "info" below instead of throwing. Each line must itself be an object, because
        // value() throws on anything else.
        const Json level = line.value("level", Json("info"));
        const Json message = line.value("message", Json(""));
        addLog(QString::fromStdString(level.is_string() ? level.get<std::string>() : "info"),
               QString::fromStdString(message.is_string() ? message.get<std::string>() : ""));
    }
}

Json CallReportLogCollector::getLogsJson() const {
    // Starts as an explicit array so that an empty log comes out as [] and not as null.
    Json list = Json::array();
    for (const Json& entry : m_entries) {
        list.push_back(entry);
    }
    return list;
}

}  // namespace zelmo::ringlane
