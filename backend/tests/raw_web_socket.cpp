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
    upgraded = readUntil("\r\n\r\n") && received.startsWith("HTTP/1.1 101");
    received.clear();
}

void RawWebSocket::sendText(const QByteArray& payload, bool masked) {
    QByteArray frame("\x81", 1);
    const char maskBit = masked ? char(0x80) : char(0);
    if (payload.size() < 126) {
        frame += char(maskBit | payload.size());
    } else {
        frame += char(maskBit | 126);
        frame += char((payload.size() >> 8) & 0xff);
        frame += char(payload.size() & 0xff);
    }
    if (masked) {
        frame += QByteArray(4, '\0');
    }
    socket.write(frame + payload);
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
