#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocketProtocol>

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
// The same look adds up each message's fragments from their headers: a message whose declared lengths
// pass the WebSocket's message size limit is refused ("too much data") as soon as the header that
// passes it arrives, and one cut into more fragments than any client needs is refused as well, before
// the WebSocket spends time joining them.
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

    // A message cut finer than this is a flood: 1 MiB in 1,024 fragments is 1 KiB each, while clients
    // send a message whole or in a few large fragments.
    static constexpr quint64 kMostFramesPerMessage = 1024;

    void connectInspection();
    void inspect();
    // Counts a data frame in its message; false (and the connection failed) past a limit.
    bool countInMessage(quint8 first, quint64 length);
    void fail(QWebSocketProtocol::CloseCode code, const QString& reason);

    bool m_armed = false;
    bool m_connecting = false;
    QMetaObject::Connection m_inspection;
    QPointer<QWebSocket> m_socket;
    qint64 m_unread = 0;      // what was unread when last looked at
    quint64 m_received = 0;   // frame bytes that arrived, in all
    quint64 m_nextFrame = 0;  // where the next frame's header starts among them
    quint64 m_messageBytes = 0;   // the declared payload of the message being received so far
    quint64 m_messageFrames = 0;  // and its frames
    bool m_failed = false;
};

}  // namespace zelmo::gateway
