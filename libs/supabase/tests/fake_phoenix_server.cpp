/*
 * Runs a WebSocket server on the loopback interface, driven by Qt signals, so a test has to let
 * the event loop run before frames get through. Each accepted socket passes its text frames to
 * onFrame, which logs them and answers on that same socket. Pushing frames and ending the
 * connection act on the socket accepted last.
 */
#include "fake_phoenix_server.h"

#include <QHostAddress>
#include <QWebSocket>

namespace zelmo::supabase::test {

FakePhoenixServer::FakePhoenixServer() : m_server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode) {
    // Port 0 lets the system pick a free port, which url() reads back, so test runs side by side
    // do not clash.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QWebSocketServer::newConnection, &m_server, [this] {
        while (QWebSocket* socket = m_server.nextPendingConnection()) {
            ++m_connections;
            m_socket = socket;
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [this, socket](const QString& text) { onFrame(socket, text); });
            QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

FakePhoenixServer::~FakePhoenixServer() {
    m_server.close();
}

QUrl FakePhoenixServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void FakePhoenixServer::push(const Json& frame) {
    if (m_socket) {
        m_socket->sendTextMessage(QString::fromStdString(frame.dump()));
    }
}

void FakePhoenixServer::dropConnection() {
    if (m_socket) {
        m_socket->abort();
        // The disconnected signal schedules the socket's deletion, so the pointer is cleared to
        // turn a later push into a no-op.
        m_socket = nullptr;
    }
}

void FakePhoenixServer::closeConnection() {
    if (m_socket) {
        m_socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        m_socket = nullptr;
    }
}

void FakePhoenixServer::onFrame(QWebSocket* socket, const QString& text) {
    const Json frame = Json::parse(text.toStdString());
    received.push_back(frame);
    const std::string event = frame["event"];
    // Topic and ref are copied from the request so the client can match the reply to it. Events
    // other than heartbeat and phx_join are logged but get no answer.
    Json reply{{"topic", frame["topic"]}, {"event", "phx_reply"}, {"payload", {{"status", "ok"}, {"response", Json::object()}}},
               {"ref", frame["ref"]}};
    if (event == "heartbeat" && answerHeartbeats) {
        socket->sendTextMessage(QString::fromStdString(reply.dump()));
    } else if (event == "phx_join") {
        if (refuseJoins) {
            reply["payload"] = {{"status", "error"}, {"response", {{"reason", "Unauthorized: nope"}}}};
        } else {
            Json bindings = frame["payload"]["config"]["postgres_changes"];
            for (size_t i = 0; i < bindings.size(); ++i) {
                bindings[i]["id"] = 100 + static_cast<int>(i);
            }
            reply["payload"]["response"] = {{"postgres_changes", bindings}};
        }
        socket->sendTextMessage(QString::fromStdString(reply.dump()));
    }
}

}  // namespace zelmo::supabase::test
