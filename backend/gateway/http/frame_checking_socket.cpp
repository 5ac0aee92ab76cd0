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
    if (m_nextFrame >= m_received) {
        return;  // within a payload: no header to look at
    }
    // One look at what is unread for every arrival that holds a header, whatever the number of frames
    // in it: the WebSocket reads every whole frame behind this, so what is unread is at most the frame
    // it waits for and what came since.
    const quint64 bufferStart = m_received - quint64(unread);
    const QByteArray buffer = peek(unread);
    while (m_nextFrame < m_received) {
        const qsizetype offset = qsizetype(m_nextFrame - bufferStart);
        const QByteArrayView header = QByteArrayView(buffer).sliced(offset).first(std::min<qsizetype>(buffer.size() - offset, kLongestHeader));
        if (header.size() < 2) {
            return;
        }
        const auto first = quint8(header[0]);
        const auto second = quint8(header[1]);
        if ((second & 0x80) == 0) {
            fail(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("Unmasked client frame"));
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
        if (!countInMessage(first, length)) {
            return;
        }
        // The WebSocket refuses a frame this long by its own size limit and reads nothing after it.
        constexpr quint64 kFarAhead = std::numeric_limits<quint64>::max() / 2;
        m_nextFrame = length >= kFarAhead ? std::numeric_limits<quint64>::max() : m_nextFrame + 2 + lengthBytes + 4 + length;
    }
}

bool FrameCheckingSocket::countInMessage(quint8 first, quint64 length) {
    const quint8 opcode = first & 0x0f;
    if (opcode >= 0x8) {
        return true;  // control frames come between fragments and belong to no message
    }
    if (opcode != 0) {
        m_messageBytes = 0;
        m_messageFrames = 0;
    }
    m_messageBytes += std::min<quint64>(length, std::numeric_limits<quint64>::max() / 2);
    ++m_messageFrames;
    // The WebSocket's own limit, set by whoever took the socket; counted from the headers, so a message
    // that would pass it is refused before the rest of it is sent, however it is cut.
    const auto limit = quint64(m_socket->maxAllowedIncomingMessageSize());
    if (m_messageBytes > limit) {
        fail(QWebSocketProtocol::CloseCodeTooMuchData, QStringLiteral("Message too big"));
        return false;
    }
    if (m_messageFrames > kMostFramesPerMessage) {
        fail(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Message in too many fragments"));
        return false;
    }
    if ((first & 0x80) != 0) {
        m_messageBytes = 0;
        m_messageFrames = 0;
    }
    return true;
}

void FrameCheckingSocket::fail(QWebSocketProtocol::CloseCode code, const QString& reason) {
    m_failed = true;
    skip(bytesAvailable());
    m_socket->close(code, reason);
    disconnectFromHost();
}

}  // namespace zelmo::gateway
