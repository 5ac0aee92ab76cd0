#include "http/connection_guard.h"

#include <base/json.h>

#include <QTcpSocket>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstring>
#include <utility>

namespace zelmo::gateway {
namespace {

// How long a refused connection waits at most for its client to acknowledge the reply, and how often
// it looks.
constexpr std::chrono::seconds kLingering{2};
constexpr std::chrono::milliseconds kLingerCheck{50};

QByteArray headerValue(const QByteArray& line, const char* lowerName) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || line.left(colon).trimmed().toLower() != lowerName) {
        return {};
    }
    return line.mid(colon + 1).trimmed();
}

}  // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket& socket, const HttpLimits& limits, const RequestAuthenticator& authenticator,
                                 RefusalPacing& pacing, OpenConnections& open, BodyBudget& bodies, Clock& clock)
    : QObject(&socket), m_socket(socket), m_limits(limits), m_authenticator(authenticator), m_pacing(pacing), m_open(open),
      m_bodies(bodies), m_clock(clock) {
    connect(&m_socket, &QTcpSocket::readyRead, this, &ConnectionGuard::inspect);
    connect(&m_socket, &QTcpSocket::bytesWritten, this, &ConnectionGuard::noteActivity);
    m_lastActivity = m_clock.now();
    armIdleCheck(m_limits.idleTimeout);
    m_open.enrol(this, m_socket.peerAddress().toString(), m_lastActivity.toMSecsSinceEpoch());
}

ConnectionGuard::~ConnectionGuard() {
    m_open.leave(this);
    releaseBody();
}

void ConnectionGuard::followServer() {
    if (m_state == State::Upgraded || m_state == State::Refused) {
        return;
    }
    m_following = true;
    // Connected after the server's own handler, so it runs after each of the server's reads.
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_inspected = m_socket.bytesAvailable(); });
}

void ConnectionGuard::noteActivity() {
    m_lastActivity = m_clock.now();
}

void ConnectionGuard::holdReading(bool hold) {
    m_held = hold;
    if (m_state == State::Upgraded || m_state == State::Refused) {
        return;
    }
    // Qt takes no more from the system once its buffer holds this much; the server keeps what it has
    // of a next request there, so one byte stops it.
    m_socket.setReadBufferSize(hold ? 1 : 0);
    publishIdleness();
}

void ConnectionGuard::shed() {
    if (m_state == State::BetweenRequests && !m_held) {
        stopWatching();
        m_socket.abort();
    }
}

void ConnectionGuard::publishIdleness() {
    const bool idle = m_state == State::BetweenRequests && !m_held;
    if (idle != m_idle) {
        m_idle = idle;
        if (idle) {
            m_open.markIdle(this, m_clock.now().toMSecsSinceEpoch());
        } else {
            m_open.markBusy(this);
        }
    }
}

// Counts what has arrived of a body still arriving; a body that comes whole within one read is never
// counted.
void ConnectionGuard::chargeBody() {
    const qint64 arrived = m_contentLength - m_bodyLeft;
    if (arrived > m_bodyCharged) {
        if (!m_bodies.take(arrived - m_bodyCharged)) {
            refuse(503, "Service Unavailable", "Too many uploads in progress",
                   "The gateway holds as many unfinished request bodies as it can; try again shortly.");
            return;
        }
        m_bodyCharged = arrived;
    }
}

void ConnectionGuard::releaseBody() {
    m_bodies.give(std::exchange(m_bodyCharged, 0));
}

void ConnectionGuard::armIdleCheck(std::chrono::milliseconds after) {
    m_idleCheck = m_clock.singleShot(after, [this] {
        const auto idle = std::chrono::milliseconds(m_lastActivity.msecsTo(m_clock.now()));
        if (idle >= m_limits.idleTimeout) {
            stopWatching();
            // A reply the client has taken nothing of in all that time is dropped with the connection.
            if (m_socket.bytesToWrite() > 0) {
                m_socket.abort();
            } else {
                m_socket.disconnectFromHost();
            }
            return;
        }
        armIdleCheck(m_limits.idleTimeout - idle);
    });
}

void ConnectionGuard::stopWatching() {
    m_idleCheck.reset();
    m_deadline.reset();
}

void ConnectionGuard::inspect() {
    noteActivity();
    const qint64 available = m_socket.bytesAvailable();
    // A body is only counted. A head is looked at through a window no longer than a head may be, so
    // the megabytes a client sends behind it are never copied to be looked at.
    const qint64 headWindow = m_limits.maxRequestLineBytes + m_limits.maxHeaderBytes + 4;
    qint64 at = m_inspected;
    while (at < available && (m_state == State::BetweenRequests || m_state == State::Head || m_state == State::Body)) {
        if (m_state == State::Body) {
            const qint64 taken = std::min(m_bodyLeft, available - at);
            m_bodyLeft -= taken;
            at += taken;
            if (m_bodyLeft == 0) {
                m_state = State::BetweenRequests;
                m_deadline.reset();
                releaseBody();
            }
            continue;
        }
        const qint64 end = std::min(available, at + headWindow);
        const QByteArray buffered = m_socket.peek(end);
        at += readHead(buffered.constData() + at, end - at);
    }
    if (m_state == State::Body) {
        chargeBody();
    }
    publishIdleness();
    if (m_state == State::Refused) {
        return;  // the server never sees what follows a refusal
    }
    // Until the server's reads are followed, it is taken to read everything it is offered.
    m_inspected = m_following ? m_socket.bytesAvailable() : 0;
}

qint64 ConnectionGuard::readHead(const char* data, qint64 size) {
    qint64 at = 0;
    while (at < size && (m_state == State::BetweenRequests || m_state == State::Head)) {
        if (m_state == State::BetweenRequests) {
            startHead();
        }
        const void* found = std::memchr(data + at, '\n', size_t(size - at));
        const qint64 end = found ? static_cast<const char*>(found) - data + 1 : size;
        const qint64 limit = m_lines == 0 ? m_limits.maxRequestLineBytes : m_limits.maxHeaderBytes - m_headerBytes;
        if (m_line.size() + (end - at) > limit + 2) {
            if (m_lines == 0) {
                refuse(414, "URI Too Long", "Request line too long",
                       "The request line, query string included, exceeds the gateway's limit.");
            } else {
                refuse(431, "Request Header Fields Too Large", "Request headers too large",
                       "The request's headers exceed the gateway's limit.");
            }
            return size;
        }
        m_line.append(data + at, end - at);
        at = end;
        if (found) {
            takeLine();
        }
    }
    return at;
}

void ConnectionGuard::startHead() {
    m_state = State::Head;
    m_line.clear();
    m_lines = 0;
    m_headerBytes = 0;
    m_contentLength = 0;
    m_authorization.clear();
    m_apiKey.clear();
    m_lengthInvalid = false;
    m_chunked = false;
    m_upgrade = false;
    m_deadline = m_clock.singleShot(m_limits.headerTimeout, [this] {
        refuse(408, "Request Timeout", "Request headers too slow", "The request's headers did not arrive in time.");
    });
}

void ConnectionGuard::takeLine() {
    const QByteArray line = m_line.endsWith("\r\n") ? m_line.chopped(2) : m_line.chopped(1);
    m_line.clear();
    if (m_lines == 0) {
        if (!line.isEmpty()) {
            m_lines = 1;  // empty lines before a request line are allowed and skipped
            const QByteArray target = line.mid(line.indexOf(' ') + 1);
            m_maxBody = target.startsWith("/storage/v1/") ? m_limits.maxBodyBytes
                        : target.startsWith("/auth/v1/")  ? m_limits.maxAuthBodyBytes
                                                          : m_limits.maxJsonBodyBytes;
        }
        return;
    }
    if (line.isEmpty()) {
        endHead();
        return;
    }
    m_headerBytes += line.size() + 2;
    if (++m_lines - 1 > m_limits.maxHeaderCount) {
        refuse(431, "Request Header Fields Too Large", "Too many request headers",
               "The request has more header lines than the gateway accepts.");
        return;
    }
    if (const QByteArray length = headerValue(line, "content-length"); !length.isEmpty()) {
        bool ok = false;
        const qint64 value = length.toLongLong(&ok);
        m_lengthInvalid = m_lengthInvalid || !ok || value < 0 || (m_contentLength != 0 && value != m_contentLength);
        m_contentLength = ok ? value : 0;
    } else if (!headerValue(line, "transfer-encoding").isEmpty()) {
        m_chunked = true;
    } else if (headerValue(line, "upgrade").toLower() == "websocket") {
        m_upgrade = true;
    } else if (const QByteArray authorization = headerValue(line, "authorization"); !authorization.isEmpty()) {
        m_authorization = authorization;
    } else if (const QByteArray key = headerValue(line, "apikey"); !key.isEmpty()) {
        m_apiKey = key;
    }
}

bool ConnectionGuard::fromUserOrService() const {
    const auto caller = m_authenticator.identityFromHeaders(m_authorization, m_apiKey);
    return caller.identity && (!caller.identity->userId().isEmpty() || caller.identity->role == QLatin1String("service_role"));
}

void ConnectionGuard::endHead() {
    m_deadline.reset();
    if (m_lengthInvalid) {
        refuse(400, "Bad Request", "Invalid Content-Length", "The request's body length could not be read.");
    } else if (m_chunked) {
        refuse(411, "Length Required", "Content-Length required", "Send the body with its length, not in chunks.");
    } else if (m_contentLength > m_maxBody) {
        refuse(413, "Payload Too Large", "Payload too large", "The request body exceeds the gateway's size limit.");
    } else if (m_contentLength > m_limits.maxBodyWithoutUserBytes && !fromUserOrService()) {
        refuse(413, "Payload Too Large", "Payload too large", "The request body exceeds what a caller without a signed-in user may send.");
    } else if (m_upgrade) {
        // From here on the connection carries WebSocket frames, watched by whoever accepts it.
        m_state = State::Upgraded;
        stopWatching();
        publishIdleness();
        disconnect(&m_socket, nullptr, this, nullptr);
    } else {
        if (!m_usedByUser && fromUserOrService()) {
            m_usedByUser = true;
            m_open.markUsedByUser(this);  // kept over a flood's connections when room must be made
        }
        m_bodyLeft = m_contentLength;
        m_state = m_bodyLeft > 0 ? State::Body : State::BetweenRequests;
        if (m_bodyLeft > 0) {
            const auto allowed = m_limits.bodyGrace + std::chrono::milliseconds(m_bodyLeft * 1000 / m_limits.minBodyBytesPerSecond);
            m_deadline = m_clock.singleShot(allowed, [this] {
                refuse(408, "Request Timeout", "Request body too slow", "The request's body did not arrive in time.");
            });
        }
    }
}

void ConnectionGuard::refuse(int status, const char* reason, const char* message, const char* hint) {
    m_state = State::Refused;
    stopWatching();
    stopReading();
    releaseBody();
    publishIdleness();
    if (m_held) {
        // An earlier request's reply is still going out: this answer could not follow it in order.
        m_socket.abort();
        return;
    }
    const QByteArray body = QByteArray::fromStdString(Json{{"message", message}, {"hint", hint}}.dump());
    const QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                             "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    if (const std::chrono::milliseconds pause = m_pacing.pause(m_socket.peerAddress().toString()); pause.count() > 0) {
        m_idleCheck = m_clock.singleShot(pause, [this, reply] { sendRefusal(reply); });
    } else {
        sendRefusal(reply);
    }
}

void ConnectionGuard::sendRefusal(const QByteArray& reply) {
    m_socket.write(reply);
    m_socket.flush();
    // Closing while the client's unread bytes keep arriving resets the connection, and a reset drops
    // whatever of the reply the network has not delivered yet: this side is shut once the reply is
    // out, and the connection is cut when the client has acknowledged it all (or after a grace period).
    shutWhenWritten();
    m_lingerEnd = m_clock.now().addMSecs(std::chrono::milliseconds(kLingering).count());
    m_idleCheck = m_clock.periodic(kLingerCheck, [this] { lingerOn(); });
}

void ConnectionGuard::stopReading() {
    // Nothing of a refused connection is read any more, by the server or here: a client still
    // sending megabytes fills the system's buffers and waits, and the serving thread spends nothing
    // on it. Qt stops asking the system for more once one byte is held.
    disconnect(&m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    m_socket.skip(m_socket.bytesAvailable());
    m_socket.setReadBufferSize(1);
}

void ConnectionGuard::shutWhenWritten() {
    if (m_socket.bytesToWrite() > 0) {
        m_socket.flush();
    } else if (!m_shut) {
        m_shut = true;
        ::shutdown(int(m_socket.socketDescriptor()), SHUT_WR);
    }
}

void ConnectionGuard::lingerOn() {
    shutWhenWritten();
    int unacknowledged = 0;
    const bool delivered =
        m_shut && ::ioctl(int(m_socket.socketDescriptor()), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
    if (delivered || m_clock.now() >= m_lingerEnd) {
        m_idleCheck.reset();
        m_socket.abort();
    }
}

}  // namespace zelmo::gateway
