/*
 * Serves one configured reply over real HTTP on the loopback address. A new connection is watched
 * until its request header is complete; then the path is noted and the socket is either answered
 * or parked in `m_held` until release(). A socket gets one reply, is closed after it and deletes
 * itself once disconnected.
 */
#include "audio_file_server.h"

#include <QTcpSocket>

namespace zelmo::test {

AudioFileServer::AudioFileServer() {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

// No port is given, so the system picks a free one; url() is usable only after this has succeeded.
bool AudioFileServer::listen() { return m_server.listen(QHostAddress::LocalHost); }

QUrl AudioFileServer::url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(pathAndQuery));
}

void AudioFileServer::onReadable(QTcpSocket* socket) {
    // readyRead may fire for part of a header. peek() leaves the bytes in place, so the next
    // signal sees them again from the start.
    if (socket->property("answered").toBool() || !socket->peek(64 * 1024).contains("\r\n\r\n")) {
        return;
    }
    socket->setProperty("answered", true);
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    // value(1) gives an empty array when the request line has no second word, where at(1) would
    // assert.
    requestedPaths << QString::fromUtf8(requestLine.value(1));
    socket->readAll();
    if (hold) {
        m_held << socket;
    } else {
        answer(socket);
    }
}

void AudioFileServer::release() {
    // A client may have gone away while held; its socket is then deleted and the QPointer is null.
    const QList<QPointer<QTcpSocket>> held = std::exchange(m_held, {});
    for (const QPointer<QTcpSocket>& socket : held) {
        if (socket) {
            answer(socket);
        }
    }
}

void AudioFileServer::answer(QTcpSocket* socket) {
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    if (!contentType.isEmpty()) {
        reply += "Content-Type: " + contentType + "\r\n";
    }
    reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply);
    // Closes only after the pending reply has been written.
    socket->disconnectFromHost();
}

}  // namespace zelmo::test
