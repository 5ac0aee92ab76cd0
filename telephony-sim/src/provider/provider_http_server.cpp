#include "telephony_sim/provider/provider_http_server.h"

#include <base/http_method_name.h>

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace zelmo::telsim {
namespace {

ProviderRequest toRequest(const QHttpServerRequest& raw) {
    ProviderRequest request;
    request.method = httpMethodName(raw.method());
    request.path = raw.url().path();
    request.query = raw.query();
    for (const auto& [name, value] : raw.headers()) {
        request.headers[name.toLower()] = value;
    }
    request.body = raw.body();
    request.json = request.body.isEmpty() ? Json(nullptr)
                                          : Json::parse(request.body.begin(), request.body.end(), nullptr, false);
    return request;
}

void write(QHttpServerResponder& responder, const ProviderResponse& response) {
    const QByteArray body = response.bytes();
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    responder.writeHeader("Content-Type", response.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

// Answers once the handler is done, unless the client has gone by then or the answer is to close the
// connection without one.
QCoro::Task<> answer(QCoro::Task<ProviderResponse> handling, std::unique_ptr<QHttpServerResponder> responder,
                     QPointer<QTcpSocket> socket) {
    const ProviderResponse response = co_await std::move(handling);
    if (socket && response.drop) {
        socket->abort();
    }
    if (socket && !response.drop) {
        write(*responder, response);
    } else {
        // The responder would write to a deleted or closed socket; nothing is left to answer.
        static_cast<void>(responder.release());
    }
}

}  // namespace

ProviderHttpServer::ProviderHttpServer(Handler handler, qint64 maxBodyBytes, QObject* parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler)), m_maxBodyBytes(maxBodyBytes) {}

quint16 ProviderHttpServer::listenOnLoopback(quint16 port) {
    // Edge functions may call in by the hundred at once; the default backlog of 50 would drop the rest
    // for a second.
    auto* tcp = new QTcpServer(this);
    tcp->setListenBacklogSize(1024);
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        delete tcp;
        return 0;
    }
    bind(tcp);
    return tcp->serverPort();
}

bool ProviderHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto responder = std::make_unique<QHttpServerResponder>(makeResponder(request, socket));
    if (request.body().size() > m_maxBodyBytes) {
        write(*responder, ProviderResponse::tooLarge());
        return true;
    }
    answer(m_handler(toRequest(request)), std::move(responder), QPointer<QTcpSocket>(socket));
    return true;
}

void ProviderHttpServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    write(responder, ProviderResponse::notFound());
}

}  // namespace zelmo::telsim
