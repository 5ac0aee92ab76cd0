#pragma once

#include "secrets/secret_store.h"

#include <base/clock.h>
#include <base/json.h>

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <chrono>
#include <memory>
#include <vector>

class QNetworkRequest;
class QSslConfiguration;

namespace zelmo::gateway {

struct ProviderReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;  // lower-cased, without parameters

    bool ok() const { return status >= 200 && status < 300; }
    // The body as JSON; a discarded value when it is not JSON.
    Json json() const { return Json::parse(body.begin(), body.end(), nullptr, false); }
};

// Calls the telephony provider's HTTP API for edge functions, awaited on the event loop so the gateway
// keeps serving meanwhile. Each call carries the TELNYX_API_KEY secret (read per call) as a bearer
// token, TLS is always verified (an extra CA file may be trusted besides the system ones), and a
// call that gets no answer within the time limit fails. A reply of any status is returned; no reply
// at all throws OutboundError.
class ProviderHttpClient {
public:
    // An empty base URL means no provider is configured: every call throws OutboundError.
    // Throws std::runtime_error when `caFile` is given but holds no certificate.
    ProviderHttpClient(Clock& clock, const SecretStore& secrets, QUrl baseUrl, const QString& caFile,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~ProviderHttpClient();

    // `pathAndQuery` is appended to the base URL as given (callers percent-encode query values).
    QCoro::Task<ProviderReply> send(QByteArray method, QString pathAndQuery, QByteArray body = {});
    QCoro::Task<ProviderReply> get(QString pathAndQuery) { return send("GET", std::move(pathAndQuery)); }
    QCoro::Task<ProviderReply> post(QString pathAndQuery, const Json& body) {
        return send("POST", std::move(pathAndQuery), QByteArray::fromStdString(body.dump()));
    }
    // GET of a file the provider links to (a recording's download URL): any https address, or http
    // to a loopback host, with the same trust and time limit but without the API key, which belongs
    // to the API alone. A body beyond `maxBytes` aborts the transfer; like an unusable address, it
    // throws OutboundError.
    QCoro::Task<ProviderReply> download(QUrl url, qint64 maxBytes);
    // Whether the gateway may send requests to `url`: https, or http to a loopback host.
    static bool allowedUrl(const QUrl& url);

private:
    struct Lane;
    Lane& freeLane();
    QCoro::Task<ProviderReply> perform(QNetworkRequest request, QByteArray method, QByteArray body, qint64 maxBytes);

    Clock& m_clock;
    const SecretStore& m_secrets;
    QUrl m_baseUrl;
    std::unique_ptr<QSslConfiguration> m_tls;
    std::chrono::milliseconds m_timeout;
    std::vector<std::unique_ptr<Lane>> m_lanes;
};

}  // namespace zelmo::gateway
