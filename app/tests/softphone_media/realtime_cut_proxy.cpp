/*
 * Relays TCP connections between a local port and the gateway, and can cut the realtime ones on
 * demand. Each accepted client waits until its request line is complete; route then either refuses
 * it or pairs it with an upstream socket and copies bytes both ways. Realtime clients are
 * remembered so that cut can abort them, while other connections are left running.
 */
#include "realtime_cut_proxy.h"

#include <utility>

namespace zelmo::testing {

RealtimeCutProxy::RealtimeCutProxy(const QUrl& gateway) : m_gateway(gateway) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString RealtimeCutProxy::url() const {
    return m_server.isListening() ? QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) : QString();
}

void RealtimeCutProxy::cut() {
    m_cut = true;
    // Entries are QPointers, so a socket deleted since it was added reads as null and is skipped.
    for (const QPointer<QTcpSocket>& socket : std::as_const(m_realtime)) {
        if (socket) {
            socket->abort();
        }
    }
    m_realtime.clear();
}

void RealtimeCutProxy::accept() {
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        // The request line tells a realtime socket from a plain request; nothing is relayed before it.
        connect(client, &QTcpSocket::readyRead, client, [this, client] {
            // Peeking leaves the bytes in the buffer for the relay, and the flag keeps later data
            // from routing the same client twice.
            if (client->property("routed").toBool() || !client->peek(4096).contains("\r\n")) {
                return;
            }
            client->setProperty("routed", true);
            route(client, client->peek(4096));
        });
    }
}

void RealtimeCutProxy::route(QTcpSocket* client, const QByteArray& head) {
    const bool realtime = head.left(head.indexOf("\r\n")).contains(" /realtime/");
    if (realtime && m_cut) {
        ++m_refused;
        client->abort();
        client->deleteLater();
        return;
    }
    if (realtime) {
        m_realtime.append(client);
    }
    auto* upstream = new QTcpSocket(client);
    // Whatever the client sent while the upstream was still connecting has stayed in its buffer
    // and goes out now.
    connect(upstream, &QTcpSocket::connected, client, [client, upstream] { upstream->write(client->readAll()); });
    connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
        if (upstream->state() == QAbstractSocket::ConnectedState) {
            upstream->write(client->readAll());
        }
    });
    connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->abort(); });
    connect(client, &QTcpSocket::disconnected, client, [client, upstream] {
        upstream->abort();
        client->deleteLater();
    });
    upstream->connectToHost(m_gateway.host(), static_cast<quint16>(m_gateway.port()));
}

}  // namespace zelmo::testing
