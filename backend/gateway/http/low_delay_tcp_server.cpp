#include "http/low_delay_tcp_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace zelmo::gateway {

void LowDelayTcpServer::incomingConnection(qintptr socketDescriptor) {
    const int on = 1;
    // A socket that refuses the option still works, only slower.
    ::setsockopt(static_cast<int>(socketDescriptor), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    QTcpServer::incomingConnection(socketDescriptor);
}

}  // namespace zelmo::gateway
