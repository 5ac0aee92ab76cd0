/*
 * Builds the JSON messages of a debug report: the three kinds share one envelope and differ in
 * their type, and only data messages carry a payload.
 */
#include "ringlane/utils/stats/stats_message.h"

#include <QUuid>

namespace zelmo::ringlane {
namespace {

Json envelope(const char* type, const QString& reportId) {
    Json message;
    message["jsonrpc"] = "2.0";
    // New for every message, so the report id is what ties start, data and stop together.
    message["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    message["type"] = type;
    message["debug_report_id"] = reportId.toStdString();
    message["debug_report_version"] = 1;
    return message;
}

}  // namespace

Json StatsMessage::start(const QString& reportId) {
    return envelope("debug_report_start", reportId);
}

Json StatsMessage::stop(const QString& reportId) {
    return envelope("debug_report_stop", reportId);
}

Json StatsMessage::data(const QString& reportId, Json reportData) {
    Json message = envelope("debug_report_data", reportId);
    // The payload's key is the same word as the message's type.
    message["debug_report_data"] = std::move(reportData);
    return message;
}

}  // namespace zelmo::ringlane
