#pragma once

#include <QTcpServer>

namespace zelmo::gateway {

// A listening socket of the gateway. Replies go out as a header write and a body write; with Nagle's
// algorithm on, the last part of a body then waits for the client's delayed acknowledgement (about
// 40 ms on Linux) whenever the body's segments come out odd. Every accepted connection therefore
// sends at once (TCP_NODELAY).
class LowDelayTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
};

}  // namespace zelmo::gateway
