#pragma once

#include "http/body_budget.h"
#include "http/http_limits.h"
#include "http/open_connections.h"
#include "http/refusal_pacing.h"
#include "http/request_authenticator.h"

#include <base/clock.h>

#include <QByteArray>
#include <QDateTime>
#include <QObject>

#include <memory>

class QTcpSocket;

namespace zelmo::gateway {

// Follows the HTTP framing of one connection ahead of the server's parser: every chunk that arrives is
// looked at here first, so a request line, header block or declared body over its limit is refused
// (414, 431, 413; a body past what callers without a user may send, unless the headers carry a user's or
// the service's token) before the server buffers it, headers or a body that take too long are cut off
// (408), a body still arriving counts against the process's `bodies` (503 past it), and a connection
// left idle is closed. A refused connection is read no further; its answer waits as long as `pacing`
// says for its address. An upgraded connection is left to its WebSocket from the upgrade on. The
// connection is enrolled in `open`, which may shed it while it is idle.
class ConnectionGuard final : public QObject {
public:
    // Becomes a child of `socket`. Must be made before the server connects to the socket, so that it
    // sees each chunk before the server reads it.
    ConnectionGuard(QTcpSocket& socket, const HttpLimits& limits, const RequestAuthenticator& authenticator, RefusalPacing& pacing,
                    OpenConnections& open, BodyBudget& bodies, Clock& clock);
    ~ConnectionGuard() override;

    // Learns, after each of the server's reads, what the server left unread. Called once the server
    // has taken the socket.
    void followServer();
    // While held, nothing more is taken from the system for the server (a request is being answered);
    // what the client sends meanwhile waits in the system's buffers.
    void holdReading(bool hold);
    // Closes the connection when it is idle (OpenConnections makes room with it).
    void shed();

private:
    enum class State { BetweenRequests, Head, Body, Upgraded, Refused };

    void inspect();
    // Follows `size` bytes of a head (or of heads in a row) until a body starts or the connection is
    // refused or upgraded; returns how many were taken.
    qint64 readHead(const char* data, qint64 size);
    void startHead();
    void takeLine();
    void endHead();
    // Whether the head read carries a signed-in user's token or the service's key.
    bool fromUserOrService() const;
    // Answers `status` and closes: nothing more is read, and the connection ends once the client has
    // the reply.
    void refuse(int status, const char* reason, const char* message, const char* hint);
    void sendRefusal(const QByteArray& reply);
    void stopReading();
    void shutWhenWritten();
    void lingerOn();
    void noteActivity();
    void chargeBody();
    void releaseBody();
    void publishIdleness();
    void armIdleCheck(std::chrono::milliseconds after);
    void stopWatching();

    QTcpSocket& m_socket;
    const HttpLimits& m_limits;
    const RequestAuthenticator& m_authenticator;
    RefusalPacing& m_pacing;
    OpenConnections& m_open;
    BodyBudget& m_bodies;
    Clock& m_clock;
    State m_state = State::BetweenRequests;
    bool m_following = false;
    qint64 m_inspected = 0;  // bytes at the front of the socket's buffer already looked at
    QByteArray m_line;       // the head line being read, never longer than its limit
    int m_lines = 0;
    qint64 m_headerBytes = 0;
    qint64 m_contentLength = 0;
    qint64 m_maxBody = 0;  // for the request being read: storage's or the JSON services' limit
    QByteArray m_authorization;  // of the head being read
    QByteArray m_apiKey;
    bool m_lengthInvalid = false;
    bool m_chunked = false;
    bool m_upgrade = false;
    qint64 m_bodyLeft = 0;
    qint64 m_bodyCharged = 0;  // of the body arriving, counted in `m_bodies`
    bool m_held = false;
    bool m_idle = true;  // as last told to `m_open`
    bool m_usedByUser = false;  // told to `m_open` once
    QDateTime m_lastActivity;
    QDateTime m_lingerEnd;  // of a refused connection
    bool m_shut = false;
    std::unique_ptr<Timer> m_idleCheck;
    std::unique_ptr<Timer> m_deadline;  // of the head being read, then of its body
};

}  // namespace zelmo::gateway
