/*
 * Speaks the WebSocket protocol by hand over a plain TCP socket, so that a test controls the exact
 * bytes of each frame. The constructor connects and does the HTTP upgrade, after which frames can
 * be sent. What is read gathers in received, and closed is set once the socket disconnects.
 */
#include "raw_web_socket.h"

#include <testing/event_loop.h>

#include <QUrl>

namespace zelmo::backend_tests {

RawWebSocket::RawWebSocket(const BackendClient& client) {
    QObject::connect(&socket, &QTcpSocket::disconnected, [this] { closed = true; });
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 8192);
    const QUrl url(client.url);
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!zelmo::testing::pumpUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 15000)) {
        return;
    }
    socket.write("GET /realtime/v1/websocket?vsn=1.0.0&apikey=" + client.anonKey + " HTTP/1.1\r\nHost: " + url.host().toUtf8() +
                 "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // readUntil must run first, as it fills received; the headers are then dropped so that a later
    // search cannot match them.
    upgraded = readUntil("\r\n\r\n") && received.startsWith("HTTP/1.1 101");
    received.clear();
}

void RawWebSocket::sendText(const QByteArray& payload, bool masked) {
    QByteArray bytes = frame(0x1, true, payload);
    // Clears the mask bit and cuts out the four mask bytes: for hi, 81 82 00 00 00 00 68 69
    // becomes 81 02 68 69.
    if (!masked) {
        bytes[1] = char(quint8(bytes[1]) & 0x7f);
        bytes.remove(bytes.size() - payload.size() - 4, 4);
    }
    socket.write(bytes);
}

// With a declaredLength of zero or more, payload is ignored and just the header and mask come
// back, so a frame can announce bytes that are not sent. Longer lengths go high byte first: 300
// gives FE 01 2C.
QByteArray RawWebSocket::frame(quint8 opcode, bool last, const QByteArray& payload, qint64 declaredLength) {
    const qint64 length = declaredLength >= 0 ? declaredLength : payload.size();
    QByteArray bytes(1, char((last ? 0x80 : 0) | opcode));
    if (length < 126) {
        bytes += char(0x80 | length);
    } else if (length < 65536) {
        bytes += char(0x80 | 126);
        bytes += char((length >> 8) & 0xff);
        bytes += char(length & 0xff);
    } else {
        bytes += char(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8) {
            bytes += char((length >> shift) & 0xff);
        }
    }
    bytes += QByteArray(4, '\0');  // a zero mask leaves the payload as it is
    return declaredLength >= 0 ? bytes : bytes + payload;
}

bool RawWebSocket::readUntil(const QByteArray& text) {
    return zelmo::testing::pumpUntil(
        [&] {
            received += socket.readAll();
            return received.contains(text);
        },
        15000);
}

bool RawWebSocket::drainUntilClosed(int timeoutMs) {
    socket.setReadBufferSize(0);
    return zelmo::testing::pumpUntil(
        [this] {
            received += socket.readAll();
            return closed;
        },
        timeoutMs);
}

}  // namespace zelmo::backend_tests
