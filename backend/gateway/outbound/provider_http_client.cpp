/*
 * Makes the gateway's HTTP calls to the provider. send and download build the request, the first
 * with the API key and the second without, and both hand it to perform, which picks a lane, sends,
 * waits without blocking the event loop and turns a timeout, an oversized body or a missing answer
 * into OutboundError. The lanes are shared by all calls and count their running requests; freeLane
 * chooses by that count, so perform has to raise and lower it in pairs.
 */
#include "outbound/provider_http_client.h"

#include "outbound/outbound_error.h"

#include <QBuffer>
#include <QHostAddress>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <algorithm>
#include <stdexcept>

namespace zelmo::gateway {
namespace {

// Qt opens at most six connections to one host per manager and queues the rest, which would turn
// many concurrent calls into rounds of six. Calls are therefore spread over several managers.
constexpr int kConnectionsPerManager = 6;
// 64 managers with 6 connections each give room for 384 calls at once; beyond that, calls share
// lanes and can queue inside Qt.
constexpr std::size_t kMaxManagers = 64;

}  // namespace

struct ProviderHttpClient::Lane {
    QNetworkAccessManager manager;
    int inFlight = 0;
};

ProviderHttpClient::ProviderHttpClient(Clock& clock, const SecretStore& secrets, QUrl baseUrl, const QString& caFile,
                                       std::chrono::milliseconds timeout)
    : m_clock(clock), m_secrets(secrets), m_baseUrl(std::move(baseUrl)),
      m_tls(std::make_unique<QSslConfiguration>(QSslConfiguration::defaultConfiguration())), m_timeout(timeout) {
    if (!caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            throw std::runtime_error("the provider CA file holds no certificate");
        }
        m_tls->addCaCertificates(extra);
    }
    m_tls->setPeerVerifyMode(QSslSocket::VerifyPeer);
}

// Defined here because the unique_ptr members can only delete Lane and QSslConfiguration where
// both are complete types.
ProviderHttpClient::~ProviderHttpClient() = default;

// Lanes fill in order and a new one is made only when the others are full, so the seventh
// concurrent call opens the second lane. Each Lane sits behind a unique_ptr and keeps its address
// when the vector grows, which matters because perform holds a reference across its wait.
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

bool ProviderHttpClient::allowedUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    // A host name that is not an IP literal gives a null QHostAddress, which is not loopback, so
    // plain http is left to "localhost" and loopback literals.
    const bool loopback = url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
    return url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && loopback);
}

QCoro::Task<ProviderReply> ProviderHttpClient::send(QByteArray method, QString pathAndQuery, QByteArray body) {
    if (m_baseUrl.isEmpty()) {
        throw OutboundError(QStringLiteral("no provider is configured"));
    }
    // The base loses its trailing slash so that a path starting with one does not produce two.
    QNetworkRequest request(QUrl(m_baseUrl.toString(QUrl::StripTrailingSlash) + pathAndQuery));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    if (const auto key = m_secrets.read(SecretStore::kTelnyxApiKey)) {
        request.setRawHeader("Authorization", "Bearer " + *key);
    }
    QCoro::Task<ProviderReply> sending = perform(std::move(request), std::move(method), std::move(body), -1);
    co_return co_await std::move(sending);
}

QCoro::Task<ProviderReply> ProviderHttpClient::download(QUrl url, qint64 maxBytes) {
    if (!allowedUrl(url)) {
        throw OutboundError(QStringLiteral("the provider linked to an address the gateway does not fetch from"));
    }
    QCoro::Task<ProviderReply> fetching = perform(QNetworkRequest(url), "GET", {}, maxBytes);
    co_return co_await std::move(fetching);
}

QCoro::Task<ProviderReply> ProviderHttpClient::perform(QNetworkRequest request, QByteArray method, QByteArray body, qint64 maxBytes) {
    request.setSslConfiguration(*m_tls);
    // A redirect comes back as an ordinary 3xx reply. Following it would fetch an address that
    // allowedUrl has not checked.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    Lane& lane = freeLane();
    auto upload = std::make_unique<QBuffer>();
    upload->setData(body);
    upload->open(QIODevice::ReadOnly);
    QPointer<QNetworkReply> reply = lane.manager.sendCustomRequest(request, method, upload.get());
    // Qt reads the buffer while it sends, after this function has suspended, so the reply owns it
    // from here and deletes it with itself.
    upload.release()->setParent(reply);
    ++lane.inFlight;

    bool timedOut = false;
    bool tooLarge = false;
    const auto timer = m_clock.singleShot(m_timeout, [reply, &timedOut] {
        // Set before abort, which finishes the reply and so ends the wait below; the flag is what
        // tells a timeout from other failures.
        timedOut = true;
        if (reply) {
            reply->abort();
        }
    });
    if (maxBytes >= 0) {
        // Checked as data arrives (and against the announced length), so an oversized body is never held.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes, &tooLarge](qint64 received, qint64 total) {
            // total is -1 while the length is unknown, and then only the received bytes decide.
            // With a limit of 1000, an announced length of 5000 aborts at the first progress
            // signal.
            if (received > maxBytes || total > maxBytes) {
                tooLarge = true;
                reply->abort();
            }
        });
    }
    co_await reply.data();
    // Lowered before the checks below, because each of them can throw and would leave the lane
    // counted as busy.
    --lane.inFlight;
    if (!reply) {
        throw OutboundError(QStringLiteral("the provider request was abandoned"));
    }
    // deleteLater, because this code may be running inside the reply's own finished signal. The
    // owner also covers the throws that follow.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The two flags come before the status: a transfer aborted after its headers still has a valid
    // status, and its cut-off body would pass for a full reply.
    if (timedOut) {
        throw OutboundError(QStringLiteral("the provider did not answer in time"));
    }
    if (tooLarge) {
        throw OutboundError(QStringLiteral("the provider's file is larger than the gateway accepts"));
    }
    if (!status.isValid()) {
        throw OutboundError(QStringLiteral("the provider could not be reached: %1").arg(reply->errorString()));
    }
    // "Application/JSON; charset=utf-8" becomes "application/json".
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray().split(';').value(0).trimmed().toLower();
    co_return ProviderReply{status.toInt(), reply->readAll(), contentType};
}

}  // namespace zelmo::gateway
