#include "outbound/provider_http_client.h"

#include "outbound/outbound_error.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>

#include <algorithm>
#include <stdexcept>

namespace zelmo::gateway {
namespace {

// Qt opens at most six connections to one host per manager and queues the rest, which would turn
// many concurrent calls into rounds of six. Calls are therefore spread over several managers.
constexpr int kConnectionsPerManager = 6;
constexpr std::size_t kMaxManagers = 64;

}  // namespace

struct ProviderHttpClient::Lane {
    QNetworkAccessManager manager;
    int inFlight = 0;
};

ProviderHttpClient::ProviderHttpClient(Clock& clock, const SecretStore& secrets, QUrl baseUrl, const QString& caFile,
                                       std::chrono::milliseconds timeout)
    : m_clock(clock), m_secrets(secrets), m_baseUrl(std::move(baseUrl)),
      m_tls(QSslConfiguration::defaultConfiguration()), m_timeout(timeout) {
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            throw std::runtime_error("the provider CA file holds no certificate");
        }
        m_tls.addCaCertificates(extra);
    }
    m_tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

ProviderHttpClient::~ProviderHttpClient() = default;

ProviderHttpClient::Lane& ProviderHttpClient::freeLane() {
    for (const auto& lane : m_lanes) {
        if (lane->inFlight < kConnectionsPerManager) {
            return *lane;
        }
    }
    if (m_lanes.size() < kMaxManagers) {
        return *m_lanes.emplace_back(std::make_unique<Lane>());
    }
    return **std::min_element(m_lanes.begin(), m_lanes.end(),
                              [](const auto& a, const auto& b) { return a->inFlight < b->inFlight; });
}

QCoro::Task<ProviderReply> ProviderHttpClient::send(QByteArray method, QString pathAndQuery, QByteArray body) {
    if (m_baseUrl.isEmpty()) {
        throw OutboundError(QStringLiteral("no provider is configured"));
    }
    QNetworkRequest request(QUrl(m_baseUrl.toString(QUrl::StripTrailingSlash) + pathAndQuery));
    request.setSslConfiguration(m_tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (const auto key = m_secrets.read(SecretStore::kTelnyxApiKey)) {
        request.setRawHeader("Authorization", "Bearer " + *key);
    }

    Lane& lane = freeLane();
    auto upload = std::make_unique<QBuffer>();
    upload->setData(body);
    upload->open(QIODevice::ReadOnly);
    QPointer<QNetworkReply> reply = lane.manager.sendCustomRequest(request, method, upload.get());
    upload.release()->setParent(reply);
    ++lane.inFlight;

    bool timedOut = false;
    const auto timer = m_clock.singleShot(m_timeout, [reply, &timedOut] {
        timedOut = true;
        if (reply) {
            reply->abort();
        }
    });
    co_await reply.data();
    --lane.inFlight;
    if (!reply) {
        throw OutboundError(QStringLiteral("the provider request was abandoned"));
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        throw OutboundError(QStringLiteral("the provider did not answer in time"));
    }
    if (!status.isValid()) {
        throw OutboundError(QStringLiteral("the provider could not be reached: %1").arg(reply->errorString()));
    }
    co_return ProviderReply{status.toInt(), reply->readAll()};
}

}  // namespace zelmo::gateway
