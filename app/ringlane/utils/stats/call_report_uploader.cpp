/*
 * Delivers a finished call report in two steps: a local copy on disk, then HTTP POSTs of its
 * bodies to an address derived from the signalling socket. `deliver` runs the chain: it saves the
 * text, works out the endpoint, builds one header list and sends the bodies one after the other
 * through the retry loop. A failed save does not stop the upload, but an unusable socket address
 * ends the delivery with only the local copy written. Apart from the transport, the folder and the
 * clock given at construction, the uploader keeps no state.
 */
#include "ringlane/utils/stats/call_report_uploader.h"

#include "core/utils/text/header_value.h"
#include "ringlane/utils/logging/global_logger.h"
#include "supabase/network_transport.h"

#include <QDir>
#include <QSaveFile>

#include <exception>

namespace zelmo::ringlane {
namespace {

constexpr int kMaxAttempts = 3;

// The call id comes from the server; in a file name it keeps only letters, digits and "-".
QString fileSafe(const QString& callId) {
    // Other characters are dropped, not replaced: "a/b.c" becomes "abc", so no path separator gets
    // into the file name. Ids that differ only in dropped characters share one file.
    QString safe;
    for (const QChar c : callId) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-') {
            safe.append(c);
        }
    }
    return safe;
}

}  // namespace

CallReportUploader::CallReportUploader(std::shared_ptr<supabase::HttpTransport> transport, TemporaryFolder folder,
                                       Clock& clock)
    : m_transport(std::move(transport)), m_folder(std::move(folder)), m_clock(clock) {}

std::shared_ptr<CallReportUploader> CallReportUploader::standard() {
    // Kept until the process ends (never destroyed): its network manager must not outlive the
    // application object during static destruction.
    static const auto* const uploader = new std::shared_ptr<CallReportUploader>(std::make_shared<CallReportUploader>(
        std::make_shared<supabase::NetworkTransport>(Clock::system()), TemporaryFolder(), Clock::system()));
    return *uploader;
}

std::optional<QUrl> CallReportUploader::endpointFor(const QString& socketAddress) {
    // Strict parsing makes a malformed address invalid instead of letting Qt repair it. The scheme
    // and host tests then turn away relative ones such as "host/path".
    const QUrl address(socketAddress, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty() || address.host().isEmpty()) {
        return std::nullopt;
    }
    QString scheme = address.scheme();
    // Only the two letters are replaced, so the "s" of "wss" stays and gives "https". A scheme
    // without "ws" passes unchanged.
    if (const qsizetype ws = scheme.indexOf(QLatin1String("ws")); ws >= 0) {
        scheme.replace(ws, 2, QStringLiteral("http"));
    }
    QUrl endpoint;
    endpoint.setScheme(scheme);
    endpoint.setHost(address.host());
    const int port = address.port();
    const bool defaultPort = (scheme == QLatin1String("https") && port == 443) ||
                             (scheme == QLatin1String("http") && port == 80);
    if (port >= 0 && !defaultPort) {
        endpoint.setPort(port);
    }
    endpoint.setPath(QStringLiteral("/call_report"));
    return endpoint;
}

supabase::HttpHeaders CallReportUploader::headersFor(const CallReportUpload& upload) {
    supabase::HttpHeaders headers{{"Content-Type", "application/json"}};
    const auto add = [&headers](const QByteArray& name, const QString& value) {
        // A rejected value costs only its own header; the request still goes out with the others.
        if (isSafeHeaderValue(value)) {
            headers.append({name, value.toUtf8()});
        } else {
            GlobalLogger::w(QStringLiteral("Call report header %1 left out: it holds a line break")
                                .arg(QString::fromLatin1(name)));
        }
    };
    add("x-call-report-id", upload.callReportId);
    add("x-call-id", upload.callId);
    if (upload.voiceSdkId && !upload.voiceSdkId->isEmpty()) {
        add("x-voice-sdk-id", *upload.voiceSdkId);
    }
    return headers;
}

// Both parameters are taken by value so that they live in the coroutine frame across every
// suspension, when the caller's own objects may be gone.
QCoro::Task<> CallReportUploader::deliver(std::shared_ptr<CallReportUploader> uploader, CallReportUpload upload) {
    if (!uploader->saveCallReportToFile(upload.callId, upload.text)) {
        GlobalLogger::w(QStringLiteral("Could not write the local copy of the call report"));
    }
    const std::optional<QUrl> endpoint = endpointFor(upload.socketAddress);
    if (!endpoint) {
        GlobalLogger::e(QStringLiteral("Call report not sent: the socket address is not a usable URL"));
        co_return;
    }
    const supabase::HttpHeaders headers = headersFor(upload);
    for (const QString& body : upload.bodies) {
        // The result is not examined: the retry loop has already logged a failure, and the next
        // body is sent either way.
        QCoro::Task<bool> sending = uploader->uploadWithRetry(*endpoint, headers, body.toUtf8());
        co_await sending;
    }
}

std::optional<QString> CallReportUploader::saveCallReportToFile(const QString& callId, const QString& json) const {
    const QString root = m_folder.path();
    if (root.isEmpty()) {
        return std::nullopt;
    }
    const QString folder = root + QStringLiteral("/call_stats");
    if (!QDir().mkpath(folder)) {
        return std::nullopt;
    }
    const QString path = folder + QStringLiteral("/call_stats_") + fileSafe(callId) + QStringLiteral(".json");
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // part-way leaves an earlier copy intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(json.toUtf8()) < 0 || !file.commit()) {
        return std::nullopt;
    }
    return path;
}

QCoro::Task<bool> CallReportUploader::uploadWithRetry(QUrl endpoint, supabase::HttpHeaders headers, QByteArray body) {
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        // Rebuilt in each round because the request is moved into the transport; the parameters
        // keep the originals for the next attempt.
        supabase::HttpRequest request;
        request.method = "POST";
        request.url = endpoint;
        request.headers = headers;
        request.body = body;
        try {
            QCoro::Task<supabase::HttpResponse> sending = m_transport->send(std::move(request));
            const supabase::HttpResponse response = co_await sending;
            if (response.ok()) {
                co_return true;
            }
            // Repeating a request the server has refused would not change the answer. Other
            // failures, such as 503, fall through to the pause below.
            if (response.status >= 400 && response.status < 500) {
                GlobalLogger::e(QStringLiteral("Call report refused with status %1: %2")
                                    .arg(response.status)
                                    .arg(QString::fromUtf8(response.body.left(500))));
                co_return false;
            }
            GlobalLogger::w(QStringLiteral("Call report upload attempt %1 failed with status %2")
                                .arg(attempt)
                                .arg(response.status));
        } catch (const std::exception& error) {
            GlobalLogger::w(QStringLiteral("Call report upload attempt %1 failed: %2")
                                .arg(attempt)
                                .arg(QString::fromUtf8(error.what())));
        }
        // The pause sits after the try block because co_await is not allowed inside a catch
        // handler. Its length in seconds is the attempt number, and the last attempt has none.
        if (attempt < kMaxAttempts) {
            QCoro::Task<> pause = m_clock.sleep(std::chrono::seconds(attempt));
            co_await pause;
        }
    }
    GlobalLogger::e(QStringLiteral("Call report upload gave up after %1 attempts").arg(kMaxAttempts));
    co_return false;
}

}  // namespace zelmo::ringlane
