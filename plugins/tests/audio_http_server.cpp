/*
 * Listens on a loopback port and answers one request per connection from a table of fixed replies.
 * A socket's data is only peeked at until the blank line that ends the request head has come. Then
 * answer() reads it, logs the request line and any Range header, picks the reply by path and
 * writes head and body. It all runs on signals, so the test has to keep the event loop turning.
 */
#include "audio_http_server.h"

#include <QRegularExpression>
#include <QTcpSocket>

AudioHttpServer::AudioHttpServer() {
    // Port 0 lets the system pick a free port; url() reads back the one it chose.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Peeking leaves the bytes in place, so a head that arrives in pieces is seen
                // whole on a later signal. The property stops further data from being answered a
                // second time.
                if (socket->property("answered").toBool() || !socket->peek(65536).contains("\r\n\r\n")) {
                    return;
                }
                socket->setProperty("answered", true);
                answer(socket);
            });
        }
    });
}

QUrl AudioHttpServer::url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(pathAndQuery));
}

void AudioHttpServer::answer(QTcpSocket* socket) {
    const QByteArray head = socket->readAll();
    const QList<QByteArray> lines = head.split('\n');
    const QString requestLine = QString::fromLatin1(lines.value(0).trimmed());
    const QString target = requestLine.section(QLatin1Char(' '), 1, 1);
    // Keeps the method and the target: "GET /rec.wav HTTP/1.1" is logged as "GET /rec.wav".
    m_requests << requestLine.section(QLatin1Char(' '), 0, 1);
    QByteArray range;
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("range:")) {
            range = line.mid(6).trimmed();
            m_ranges << QString::fromLatin1(range);
        }
    }

    // The lookup drops the query, so "/rec.wav?token=abc" finds "/rec.wav".
    const auto it = m_replies.constFind(QUrl(target).path());
    const Reply reply = it != m_replies.constEnd() ? *it : Reply{404, "text/plain", "not found"};
    int status = reply.status;
    QByteArray body = reply.body;
    QByteArray extra;
    static const QRegularExpression bytes(QStringLiteral("^bytes=(\\d+)-(\\d*)$"));
    if (const auto match = bytes.match(QString::fromLatin1(range)); match.hasMatch() && status == 200) {
        const qsizetype from = match.captured(1).toLongLong();
        // With a 100-byte body, "bytes=10-" gives 10 to 99, and "bytes=90-200" is cut to 90 to 99,
        // ten bytes.
        const qsizetype to = match.captured(2).isEmpty() ? body.size() - 1 : std::min<qsizetype>(match.captured(2).toLongLong(), body.size() - 1);
        status = 206;
        extra = QStringLiteral("Content-Range: bytes %1-%2/%3\r\n").arg(from).arg(to).arg(body.size()).toLatin1();
        body = body.mid(from, to - from + 1);
    }

    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status < 300 ? " OK\r\n" : " Error\r\n");
    if (!reply.contentType.isEmpty()) {
        out += "Content-Type: " + reply.contentType + "\r\n";
    }
    if (reply.withLength) {
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    out += extra + "Accept-Ranges: bytes\r\nConnection: close\r\n\r\n";
    // Content-Length still names the whole body, so the client goes on waiting for the rest. With
    // 0 only the head is sent.
    if (reply.stallAfter >= 0) {
        socket->write(out + body.left(reply.stallAfter));
        return;  // the connection stays open and silent
    }
    socket->write(out + body);
    // Qt closes the socket only after the pending bytes are written; for a reply without a length,
    // this close marks the end of the body.
    socket->disconnectFromHost();
}
