#include "http/frame_checking_socket.h"

#include <QMetaMethod>
#include <QWebSocket>

#include <algorithm>
#include <limits>

namespace zelmo::gateway {

void FrameCheckingSocket::armFrameCheck() {
    m_armed = true;
    connectInspection();
}

void FrameCheckingSocket::connectNotify(const QMetaMethod& signal) {
    QTcpSocket::connectNotify(signal);
    if (m_armed && !m_connecting && signal == QMetaMethod::fromSignal(&QIODevice::readyRead)) {
        connectInspection();
    }
}

void FrameCheckingSocket::connectInspection() {
    if (m_inspection) {
        return;
    }
    m_connecting = true;
    m_inspection = connect(this, &QIODevice::readyRead, this, &FrameCheckingSocket::inspect, Qt::DirectConnection);
    m_connecting = false;
}

void FrameCheckingSocket::startFrameCheck(QWebSocket& socket) {
    m_socket = &socket;
    m_unread = bytesAvailable();
    m_received = quint64(m_unread);
    // Behind the WebSocket's reader: what it left is where the next look starts.
    connect(this, &QIODevice::readyRead, this, [this] { m_unread = bytesAvailable(); }, Qt::DirectConnection);
    inspect();  // frames sent right behind the upgrade
}

void FrameCheckingSocket::inspect() {
    if (m_failed) {
        skip(bytesAvailable());
        return;
    }
    if (!m_socket) {
        return;  // still the handshake
    }
    const qint64 unread = bytesAvailable();
    m_received += quint64(std::max<qint64>(unread - m_unread, 0));
    m_unread = unread;
    const quint64 bufferStart = m_received - quint64(unread);
    while (m_nextFrame < m_received) {
        const qint64 offset = qint64(m_nextFrame - bufferStart);
        const QByteArray header = peek(offset + kLongestHeader).mid(offset);
        if (header.size() < 2) {
            return;
        }
        const auto second = quint8(header[1]);
        if ((second & 0x80) == 0) {
            fail();
            return;
        }
        const int lengthBytes = (second & 0x7f) == 126 ? 2 : (second & 0x7f) == 127 ? 8 : 0;
        if (header.size() < 2 + lengthBytes) {
            return;
        }
        quint64 length = second & 0x7f;
        if (lengthBytes > 0) {
            length = 0;
            for (int i = 0; i < lengthBytes; ++i) {
                length = (length << 8) | quint8(header[2 + i]);
            }
        }
        // The WebSocket refuses a frame this long by its own size limit and reads nothing after it.
        constexpr quint64 kFarAhead = std::numeric_limits<quint64>::max() / 2;
        m_nextFrame = length >= kFarAhead ? std::numeric_limits<quint64>::max() : m_nextFrame + 2 + lengthBytes + 4 + length;
    }
}

void FrameCheckingSocket::fail() {
    m_failed = true;
    skip(bytesAvailable());
    m_socket->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("Unmasked client frame"));
    disconnectFromHost();
}

}  // namespace zelmo::gateway
