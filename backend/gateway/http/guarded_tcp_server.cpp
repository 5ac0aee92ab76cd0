#include "http/guarded_tcp_server.h"

#include "http/connection_guard.h"
#include "http/frame_checking_socket.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace zelmo::gateway {
namespace {

// Gives a connection's place back to its address's quota and to the process's count once its socket
// goes, on whichever thread it then lives. A child of the socket, not a slot on its `destroyed`: the HTTP
// server drops every connection made to a socket it upgrades.
class CountedConnection final : public QObject {
public:
    CountedConnection(QTcpSocket& socket, KeyedQuota& quota, OpenConnections& open, QString address)
        : QObject(&socket), m_quota(quota), m_open(open), m_address(std::move(address)) {}
    ~CountedConnection() override {
        m_quota.give(m_address);
        m_open.give();
    }
    CountedConnection(const CountedConnection&) = delete;
    CountedConnection& operator=(const CountedConnection&) = delete;

private:
    KeyedQuota& m_quota;
    OpenConnections& m_open;
    const QString m_address;
};

}  // namespace

GuardedTcpServer::GuardedTcpServer(const HttpLimits& limits, const RequestAuthenticator& authenticator, KeyedQuota& quota,
                                   OpenConnections& open, BodyBudget& bodies, RefusalPacing& pacing, Clock& clock, QObject* parent)
    : QTcpServer(parent), m_limits(limits), m_authenticator(authenticator), m_quota(quota), m_open(open), m_bodies(bodies), m_pacing(pacing), m_clock(clock) {
    // Qt stops accepting for good after such a failure; the next try waits a little.
    connect(this, &QTcpServer::acceptError, this, [this] {
        pauseAccepting();
        m_acceptRetry = m_clock.singleShot(kAcceptRetry, [this] { resumeAccepting(); });
    });
}

void GuardedTcpServer::incomingConnection(qintptr socketDescriptor) {
    const int fd = static_cast<int>(socketDescriptor);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length);
    const QString address = QHostAddress(reinterpret_cast<const sockaddr*>(&peer)).toString();
    const bool admitted = m_quota.take(address);
    if (!admitted || !m_open.take(address)) {
        if (admitted) {
            m_quota.give(address);
        }
        static constexpr char kBusy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        ::send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        return;
    }
    const int on = 1;
    // A socket that refuses the option still works, only slower.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto* socket = new FrameCheckingSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        m_quota.give(address);
        m_open.give();
        ::close(fd);
        return;
    }
    // The socket may end on another thread (an upgraded one goes with its WebSocket); the quota is shared.
    new CountedConnection(*socket, m_quota, m_open, address);
    auto* guard = new ConnectionGuard(*socket, m_limits, m_authenticator, m_pacing, m_open, m_bodies, m_clock);
    addPendingConnection(socket);
    // The server takes the socket once this returns and connects to it; the guard follows it after that.
    QMetaObject::invokeMethod(guard, &ConnectionGuard::followServer, Qt::QueuedConnection);
}

}  // namespace zelmo::gateway
