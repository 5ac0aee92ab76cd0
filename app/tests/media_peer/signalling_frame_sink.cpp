/*
 * Listens on a loopback port, parses every text message from any connection as JSON and appends it
 * to one list in order of arrival. Messages come in through the event loop, so a test pumps it
 * with `waitFor` before it reads the list.
 */
#include "signalling_frame_sink.h"

#include "testing/event_loop.h"

#include <QHostAddress>
#include <QWebSocket>

namespace zelmo::testing {

SignallingFrameSink::SignallingFrameSink() : m_server(QStringLiteral("sink"), QWebSocketServer::NonSecureMode) {
    // Port 0 lets the system pick a free one, which `url()` reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
        while (QWebSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [this](const QString& text) { frames.push_back(Json::parse(text.toStdString())); });
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SignallingFrameSink::~SignallingFrameSink() {
    m_server.close();
}

QString SignallingFrameSink::url() const {
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort());
}

std::vector<Json> SignallingFrameSink::withMethod(const QString& method) const {
    std::vector<Json> matching;
    for (const Json& frame : frames) {
        if (frame.value("method", std::string()) == method.toStdString()) {
            matching.push_back(frame);
        }
    }
    return matching;
}

bool SignallingFrameSink::waitFor(const QString& method, std::size_t count) {
    // Frames already stored count too, so clear `frames` first to wait for new ones.
    return pumpUntil([&] { return withMethod(method).size() >= count; }, 3000);
}

}  // namespace zelmo::testing
