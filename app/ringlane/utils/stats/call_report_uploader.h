#pragma once

#include "base/clock.h"
#include "platform/temporary_folder.h"
#include "ringlane/utils/stats/call_report_upload.h"
#include "supabase/http_request.h"
#include "supabase/http_transport.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace zelmo::ringlane {

// Writes a call report's local copy to "call_stats" in the temporary folder and posts it to the
// signalling host's "/call_report" (certificates verified), up to 3 attempts per body.
class CallReportUploader {
public:
    CallReportUploader(std::shared_ptr<supabase::HttpTransport> transport, TemporaryFolder folder,
                       Clock& clock = Clock::system());

    // The process's uploader: the application's temporary folder, one shared HTTPS transport and
    // the real clock.
    static std::shared_ptr<CallReportUploader> standard();

    // "wss://host:443/..." gives "https://host/call_report"; "ws://host:8080" gives
    // "http://host:8080/call_report". None for an address that does not parse.
    static std::optional<QUrl> endpointFor(const QString& socketAddress);
    // Header values holding CR or LF are left out: they come from the server.
    static supabase::HttpHeaders headersFor(const CallReportUpload& upload);

    // Writes the local copy (replacing an earlier one of the same call) and posts every body in
    // order; never fails towards its caller. Holds the uploader while it runs.
    static QCoro::Task<> deliver(std::shared_ptr<CallReportUploader> uploader, CallReportUpload upload);

    // The path written, or none when anything failed. The call id is reduced to letters, digits
    // and "-" in the file name.
    std::optional<QString> saveCallReportToFile(const QString& callId, const QString& json) const;
    // 2xx: true; 4xx: false at once; anything else is tried again after 1 s and then 2 s.
    QCoro::Task<bool> uploadWithRetry(QUrl endpoint, supabase::HttpHeaders headers, QByteArray body);

private:
    std::shared_ptr<supabase::HttpTransport> m_transport;
    TemporaryFolder m_folder;
    Clock& m_clock;
};

}  // namespace zelmo::ringlane
