/*
 * Answers HTTP requests on loopback and records each one. A request then takes one of three ways:
 * a scripted path is answered at once, a set delay hands it to a timer, and otherwise it waits in
 * m_held until release(). The last two both end in answer().
 */
#include "stub_provider.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTimer>

namespace zelmo::gateway_testing {

StubProvider::StubProvider() {
    auto* tcp = new QTcpServer(this);
    tcp->setListenBacklogSize(1024);  // the benchmark opens hundreds of connections at once
    tcp->listen(QHostAddress::LocalHost, 0);
    bind(tcp);
    // Port 0 lets the system choose, so the URL can be built only after listen().
    m_url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(tcp->serverPort()));
}

bool StubProvider::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Recorded before the way is chosen, so a test can see a request that is still held.
    m_received.append({request.url().path(), request.body(), request.value("authorization")});
    if (const auto scripted = m_scripts.constFind(request.url().path()); scripted != m_scripts.constEnd()) {
        QHttpServerResponder responder = makeResponder(request, socket);
        write(responder, scripted->status, scripted->contentType, scripted->body);
        return true;
    }
    auto held = std::make_unique<Held>(Held{makeResponder(request, socket), socket, request.body()});
    if (m_delay.count() > 0) {
        // With this as context the call is dropped if the stub is destroyed first.
        QTimer::singleShot(m_delay, this, [this, shared = std::shared_ptr<Held>(std::move(held))] { answer(*shared); });
    } else {
        m_held.push_back(std::move(held));
    }
    return true;
}

void StubProvider::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

void StubProvider::release() {
    for (const auto& held : m_held) {
        answer(*held);
    }
    m_held.clear();
}

void StubProvider::answer(Held& held) {
    // The QPointer becomes null when the socket is deleted, so a client that has gone gets no
    // answer.
    if (!held.socket || !held.socket->isOpen()) {
        return;
    }
    // The status is read now, not on arrival, so setStatus() also affects requests already held.
    // An empty body becomes null to keep the JSON valid.
    write(held.responder, m_status, "application/json", "{\"data\":" + (held.body.isEmpty() ? QByteArray("null") : held.body) + "}");
}

void StubProvider::write(QHttpServerResponder& responder, int status, const QByteArray& contentType, const QByteArray& body) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(status));
    responder.writeHeader("Content-Type", contentType);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

}  // namespace zelmo::gateway_testing
