/*
 * Reads an HTTP request into a call report record and notes the first thing wrong with it.
 * fromRequest() fills in headers and body whatever their state, then problemOf() checks them in
 * order; an empty problem means the report passed.
 */
#include "telephony_sim/call_report_record.h"

#include <QHttpServerRequest>

namespace zelmo::telsim {
namespace {

QString header(const QHttpServerRequest& request, const char* name) {
    return QString::fromUtf8(request.value(QByteArray(name)));
}

QString problemOf(const CallReportRecord& record) {
    if (!record.query.isEmpty()) {
        return QStringLiteral("the endpoint takes no query");
    }
    // Looks at the part before the first semicolon, so "application/json; charset=utf-8" passes.
    if (record.contentType.section(QLatin1Char(';'), 0, 0).trimmed().compare(
            QLatin1String("application/json"), Qt::CaseInsensitive) != 0) {
        return QStringLiteral("Content-Type is not application/json");
    }
    if (record.callReportId.isEmpty()) {
        return QStringLiteral("missing x-call-report-id");
    }
    if (record.callId.isEmpty()) {
        return QStringLiteral("missing x-call-id");
    }
    const Json& json = record.json;
    // A body that failed to parse is a discarded value and not an object, so it ends here. The
    // later lookups rely on summary being an object.
    if (!json.is_object() || !json.contains("summary") || !json["summary"].is_object() || !json.contains("stats") ||
        !json["stats"].is_array()) {
        return QStringLiteral("the body is not a call report");
    }
    // A missing callId reads as null, which differs from the header's string and is refused too.
    if (json["summary"].value("callId", Json()) != record.callId.toStdString()) {
        return QStringLiteral("x-call-id differs from the summary's callId");
    }
    if (json.contains("segment") && !json["segment"].is_number_integer()) {
        return QStringLiteral("segment is not a whole number");
    }
    return {};
}

}  // namespace

CallReportRecord CallReportRecord::fromRequest(const QHttpServerRequest& request) {
    CallReportRecord record;
    record.at = QDateTime::currentDateTimeUtc();
    record.query = request.url().query(QUrl::FullyEncoded);
    record.contentType = header(request, "Content-Type");
    record.callReportId = header(request, "x-call-report-id");
    record.callId = header(request, "x-call-id");
    // An absent and an empty header both leave voiceSdkId unset.
    if (const QString voiceSdkId = header(request, "x-voice-sdk-id"); !voiceSdkId.isEmpty()) {
        record.voiceSdkId = voiceSdkId;
    }
    record.body = request.body();
    // The last argument turns exceptions off; bad JSON gives a discarded value for problemOf() to
    // find.
    record.json = Json::parse(record.body.toStdString(), nullptr, false);
    record.problem = problemOf(record);
    // Read after the check, which has made sure that a segment is an integer.
    if (record.problem.isEmpty() && record.json.contains("segment")) {
        record.segment = record.json["segment"].get<int>();
    }
    return record;
}

}  // namespace zelmo::telsim
