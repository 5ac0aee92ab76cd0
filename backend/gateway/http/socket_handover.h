#pragma once

#include "http/gateway_server.h"

class QObject;

namespace zelmo::gateway {

// An acceptor for upgraded WebSocket connections that hands each socket to `home`'s thread and
// accepts it there: the realtime feeds run on one thread whichever thread served the upgrade. What
// the client sends while the socket changes threads (a join right after the upgrade) is kept and
// delivered to the acceptor's handlers after it has taken the socket, in order, as is a close.
GatewayServer::SocketAcceptor acceptOnThreadOf(QObject* home, GatewayServer::SocketAcceptor acceptor);

}  // namespace zelmo::gateway
