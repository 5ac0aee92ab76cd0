#pragma once

#include "base/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class QHttpServerRequest;

namespace zelmo::telsim {

// One upload that reached "/call_report", as the receiver saw it and what it answered.
struct CallReportRecord {
    QDateTime at;
    QString query;  // the client sends none
    QString contentType;
    QString callReportId;  // "x-call-report-id"
    QString callId;        // "x-call-id"
    std::optional<QString> voiceSdkId;  // "x-voice-sdk-id", only when sent
    QByteArray body;
    Json json;  // the parsed body; discarded when it is not JSON
    // The payload's "segment": absent for a single upload of a first report, numbered from 0 when a
    // large report goes in slices.
    std::optional<int> segment;
    // Why the upload was refused as malformed; empty when it is a well-formed report.
    QString problem;
    int status = 0;  // what the receiver answered

    // Reads an upload and checks it: "application/json", both identifying headers, a report body
    // whose summary names the same call, and no query.
    static CallReportRecord fromRequest(const QHttpServerRequest& request);
};

}  // namespace zelmo::telsim
