/*
 * Sends one request through Qt's network manager and collects the whole reply into an
 * HttpResponse. Any reply with an HTTP status, including 404 or 500, is returned normally; a
 * time-out, or a failure without a status, throws NetworkError.
 */
#include "supabase/network_transport.h"

#include "supabase/errors.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QCoroNetworkReply>

#include <memory>

namespace zelmo::supabase {

NetworkTransport::NetworkTransport(Clock& clock, std::chrono::milliseconds timeout)
    : m_clock(clock), m_timeout(timeout) {}

QCoro::Task<HttpResponse> NetworkTransport::send(HttpRequest request) {
    QNetworkRequest wire(request.url);
    for (const auto& [name, value] : request.headers) {
        wire.setRawHeader(name, value);
    }
    // Redirects are followed, except from https to http.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    auto body = std::make_unique<QBuffer>();
    body->setData(request.body);
    body->open(QIODevice::ReadOnly);
    // HEAD goes through head(): as a custom verb Qt would wait for the body a Content-Length announces.
    QPointer<QNetworkReply> reply = request.method == "HEAD" ? m_manager.head(wire)
                                                             : m_manager.sendCustomRequest(wire, request.method, body.get());
    // Qt reads the buffer while sending, so it must live as long as the reply. The reply becomes
    // its parent before the unique_ptr lets go.
    body->setParent(reply);
    body.release();

    bool timedOut = false;
    // The callback writes to a local of this coroutine, so the timer must not outlive the frame.
    // abort() finishes the reply, which ends the wait below.
    const auto timer = m_clock.singleShot(m_timeout, [reply, &timedOut] {
        timedOut = true;
        if (reply) {
            reply->abort();
        }
    });
    co_await reply.data();
    if (!reply) {
        throw NetworkError(QStringLiteral("The request was abandoned"));
    }
    // Deferred deletion, because this code may be running inside the reply's own signal. It also
    // covers the throws below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owned(reply, [](QNetworkReply* r) { r->deleteLater(); });

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Tested before the status: an aborted reply may already have one from its headers, and its
    // partial body would pass for a complete answer.
    if (timedOut) {
        throw NetworkError(QStringLiteral("The server did not answer in time"));
    }
    if (!status.isValid()) {
        throw NetworkError(reply->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    for (const auto& pair : reply->rawHeaderPairs()) {
        response.headers.append({pair.first, pair.second});
    }
    response.body = reply->readAll();
    co_return response;
}

}  // namespace zelmo::supabase
