#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QTcpSocket>

class QWebSocket;

namespace zelmo::gateway {

// A connection of the gateway that checks the frames a WebSocket client sends on it: a server must
// close the connection on any unmasked client frame (RFC 6455, 5.1), while Qt's server socket takes
// one like any other and, once it has read a frame, no longer tells whether it was masked.
//
// Armed for an upgrade the gateway accepts, the socket keeps a reader of its own on readyRead ahead
// of the WebSocket's (the server drops every connection of the socket before the upgrade; the reader is
// made again as soon as the handshake connects back, before the WebSocket exists). That reader looks at
// each frame's header as its bytes arrive, before the WebSocket reads them, and a second one, behind
// the WebSocket's, notes what it left unread. On an unmasked frame the unread bytes are dropped, so the
// WebSocket sees nothing of that frame or after it, and the connection closes with "protocol error".
class FrameCheckingSocket final : public QTcpSocket {
public:
    using QTcpSocket::QTcpSocket;

    // The request being answered is an accepted WebSocket upgrade.
    void armFrameCheck();
    // The upgrade is done and `socket` reads from here: frames start with what is unread now.
    void startFrameCheck(QWebSocket& socket);

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    // A header is at most 2 bytes, 8 of extended length and 4 of mask.
    static constexpr qint64 kLongestHeader = 14;

    void connectInspection();
    void inspect();
    void fail();

    bool m_armed = false;
    bool m_connecting = false;
    QMetaObject::Connection m_inspection;
    QPointer<QWebSocket> m_socket;
    qint64 m_unread = 0;      // what was unread when last looked at
    quint64 m_received = 0;   // frame bytes that arrived, in all
    quint64 m_nextFrame = 0;  // where the next frame's header starts among them
    bool m_failed = false;
};

}  // namespace zelmo::gateway
