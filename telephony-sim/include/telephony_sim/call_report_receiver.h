#pragma once

#include "telephony_sim/call_report_record.h"

#include <deque>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;

namespace zelmo::telsim {

// The provider's end-of-call report endpoint: "POST /call_report" on the signalling port. It keeps
// every upload and answers a well-formed one (see CallReportRecord) with the next scripted status,
// or 200 when none is scripted. A malformed upload, or one naming a report id other than the one
// handed out at registration, gets 400 and leaves the script untouched.
class CallReportReceiver {
public:
    explicit CallReportReceiver(QHttpServer& http);

    void setAcceptedReportId(QString id) { m_acceptedReportId = std::move(id); }
    // The answers to the next well-formed uploads, in order; e.g. {404} or {500, 500, 500}.
    void scriptStatuses(const std::vector<int>& statuses);

    const std::vector<CallReportRecord>& records() const { return m_records; }

private:
    QHttpServerResponse receive(const QHttpServerRequest& request);

    QString m_acceptedReportId;
    std::deque<int> m_statuses;
    std::vector<CallReportRecord> m_records;
};

}  // namespace zelmo::telsim
