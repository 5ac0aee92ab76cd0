/*
 * Answers POST /call_report on the given HTTP server and keeps a record of each request, refused
 * ones included. A request with a problem gets 400 and the problem as text; otherwise the next
 * scripted status is used, or 200 once the script is empty. The route holds this object's address,
 * so the receiver has to stay in place while the server handles requests.
 */
#include "telephony_sim/call_report_receiver.h"

#include <QHttpServer>
#include <QHttpServerResponse>

namespace zelmo::telsim {

CallReportReceiver::CallReportReceiver(QHttpServer& http) {
    http.route(QStringLiteral("/call_report"), QHttpServerRequest::Method::Post,
               [this](const QHttpServerRequest& request) { return receive(request); });
}

void CallReportReceiver::scriptStatuses(const std::vector<int>& statuses) {
    m_statuses.assign(statuses.begin(), statuses.end());
}

QHttpServerResponse CallReportReceiver::receive(const QHttpServerRequest& request) {
    CallReportRecord record = CallReportRecord::fromRequest(request);
    // Compared only when the record has no earlier problem, so the first one found is the one
    // reported.
    if (record.problem.isEmpty() && record.callReportId != m_acceptedReportId) {
        record.problem = QStringLiteral("unknown call report id");
    }
    if (!record.problem.isEmpty()) {
        // A refused request uses up no scripted status: with 503 scripted, a bad report gets 400
        // and the next good one 503.
        record.status = 400;
    } else if (!m_statuses.empty()) {
        record.status = m_statuses.front();
        m_statuses.pop_front();
    } else {
        record.status = 200;
    }
    // Copied out before the record is moved away.
    QByteArray answer = record.problem.toUtf8();
    const auto status = static_cast<QHttpServerResponder::StatusCode>(record.status);
    m_records.push_back(std::move(record));
    return QHttpServerResponse(QByteArrayLiteral("text/plain"), std::move(answer), status);
}

}  // namespace zelmo::telsim
