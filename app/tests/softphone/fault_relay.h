#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <memory>
#include <vector>

class QTcpSocket;

namespace zelmo::testing {

// A TCP relay on the loopback interface between a client and a server on this machine, which fails
// the link the ways real networks do:
// - pass: bytes flow both ways (the ones held meanwhile first);
// - blackHole: every connection, open or new, stays open and nothing is forwarded either way (bytes
//   are held, as a network's retransmissions would deliver them once the link is back; a close is
//   held too);
// - reset: every connection is reset at once, and so is every new one, as by a link that is gone;
// - a delay (real time) added to every forwarded chunk, in any mode.
// Bounded: at most 16 open connections, 1 MiB held per direction of a connection (a connection that
// would hold more is reset), and the relay closes everything when its lifetime is up.
class FaultRelay {
public:
    enum class Mode { pass, blackHole, reset };

    explicit FaultRelay(quint16 targetPort, std::chrono::milliseconds lifetime = std::chrono::minutes(10));
    ~FaultRelay();
    FaultRelay(const FaultRelay&) = delete;
    FaultRelay& operator=(const FaultRelay&) = delete;

    // Listens on a free loopback port.
    bool listen();
    quint16 port() const { return m_server.serverPort(); }

    void setMode(Mode mode);
    Mode mode() const { return m_mode; }
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }

    // Connections accepted so far, and those still open.
    int acceptedConnections() const { return m_accepted; }
    int openConnections() const;

private:
    struct Link;

    void accept();
    void flush(Link& link);
    void forward(QTcpSocket* to, QByteArray bytes);
    void resetLink(Link& link);
    // The link is over: nothing more is held or heard from its ends.
    void finish(Link& link);
    void shutDown();

    quint16 m_targetPort;
    QTcpServer m_server;
    QObject m_context;
    Mode m_mode = Mode::pass;
    std::chrono::milliseconds m_delay{0};
    int m_accepted = 0;
    std::vector<std::unique_ptr<Link>> m_links;
};

}  // namespace zelmo::testing
