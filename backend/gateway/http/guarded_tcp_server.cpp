#include "http/guarded_tcp_server.h"

#include "http/connection_guard.h"
#include "http/frame_checking_socket.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelmo::gateway {

void GuardedTcpServer::incomingConnection(qintptr socketDescriptor) {
    const int fd = static_cast<int>(socketDescriptor);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length);
    const QString address = QHostAddress(reinterpret_cast<const sockaddr*>(&peer)).toString();
    if (!m_quota.take(address)) {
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
        ::close(fd);
        return;
    }
    // The socket may end on another thread (an upgraded one goes with its WebSocket); the quota is shared.
    connect(socket, &QObject::destroyed, [quota = &m_quota, address] { quota->give(address); });
    auto* guard = new ConnectionGuard(*socket, m_limits, m_pacing, m_clock);
    addPendingConnection(socket);
    // The server takes the socket once this returns and connects to it; the guard follows it after that.
    QMetaObject::invokeMethod(guard, &ConnectionGuard::followServer, Qt::QueuedConnection);
}

}  // namespace zelmo::gateway
