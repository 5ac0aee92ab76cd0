#pragma once

#include "backend_client.h"

#include <QTcpSocket>

namespace zelmo::backend_tests {

// A realtime connection spoken byte by byte over plain TCP, for what a WebSocket library will not do:
// stop reading, or send frames as a faulty client would. Connects and completes the upgrade (vsn
// 1.0.0) on construction; `upgraded` tells whether it did.
class RawWebSocket {
public:
    explicit RawWebSocket(const BackendClient& client);

    // One client text frame, masked (with a zero key, which leaves the bytes as they are) or not.
    void sendText(const QByteArray& payload, bool masked = true);
    // One masked client frame of any opcode (0 continues a message), last of its message or not; the
    // header alone when `declaredLength` is given, which the payload sent after it must then fill.
    static QByteArray frame(quint8 opcode, bool last, const QByteArray& payload, qint64 declaredLength = -1);
    // Reads until what was received contains `text`, or 15 s pass.
    bool readUntil(const QByteArray& text);
    // Reads everything that arrives until the gateway closes the connection, or `timeoutMs` passes.
    bool drainUntilClosed(int timeoutMs);

    QTcpSocket socket;
    QByteArray received;
    bool upgraded = false;
    bool closed = false;
};

}  // namespace zelmo::backend_tests
