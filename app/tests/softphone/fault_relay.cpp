/*
 * Pairs each accepted client with a socket to the target port and moves bytes between them through
 * two buffers in a Link. Socket handlers only record what happened, then call flush, which decides
 * from the mode whether to forward, hold or close. A link ends through finish, which marks it done
 * and cuts its handlers before either socket is closed or aborted. Done links stay in the list
 * until the next accept, so the loops over it never see it change. Handlers and timers all hang on
 * `m_context` and run in the event loop, without locks.
 */
#include "fault_relay.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace zelmo::testing {
namespace {

constexpr std::size_t kMaxOpenConnections = 16;
// Exactly this many bytes may be held; one more resets the link.
constexpr qsizetype kMaxHeldBytes = 1024 * 1024;

}  // namespace

// One relayed connection: the client's end, the relay's own connection to the server, the bytes
// held for each, and the closes still to be passed on.
struct FaultRelay::Link {
    // Guarded pointers, because `m_server` owns the sockets and delayed work may run after one is
    // deleted.
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> server;
    QByteArray toServer;
    QByteArray toClient;
    bool clientClosed = false;
    bool serverClosed = false;
    // Until this is set, bytes for the server wait in `toServer`. It also tells a refused
    // connection from an error on an established one.
    bool serverConnected = false;
    bool done = false;
};

FaultRelay::FaultRelay(quint16 targetPort, std::chrono::milliseconds lifetime) : m_targetPort(targetPort) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_context, [this] { accept(); });
    QTimer::singleShot(lifetime, &m_context, [this] { shutDown(); });
}

// Finishes the links while all members still exist, so no handler is left with a pointer to a
// destroyed Link.
FaultRelay::~FaultRelay() {
    shutDown();
}

bool FaultRelay::listen() {
    return m_server.listen(QHostAddress::LocalHost, 0);
}

int FaultRelay::openConnections() const {
    return static_cast<int>(std::count_if(m_links.begin(), m_links.end(), [](const auto& link) { return !link->done; }));
}

// Switching to pass releases what was held, including closes. Switching to blackHole forwards
// nothing, as flush returns before that step.
void FaultRelay::setMode(Mode mode) {
    m_mode = mode;
    for (const std::unique_ptr<Link>& link : m_links) {
        if (link->done) {
            continue;
        }
        if (mode == Mode::reset) {
            resetLink(*link);
        } else {
            flush(*link);
        }
    }
}

void FaultRelay::accept() {
    // The only place links are erased. With 16 links of which two are done, 14 remain and two more
    // clients fit.
    std::erase_if(m_links, [](const auto& link) { return link->done; });
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        ++m_accepted;
        auto link = std::make_unique<Link>();
        link->client = client;
        // A client turned away here is still counted in `m_accepted`, but never enters `m_links`.
        if (m_mode == Mode::reset || m_links.size() >= kMaxOpenConnections) {
            client->abort();
            continue;
        }
        // Both ends live as long as the relay (a handful per test); signals stop once a link is done.
        auto* server = new QTcpSocket(&m_server);
        link->server = server;
        // Stays valid as the vector grows, since the Link itself is on the heap. It is erased only
        // once done, when its handlers are already disconnected.
        Link* raw = link.get();
        m_links.push_back(std::move(link));

        QObject::connect(client, &QTcpSocket::readyRead, &m_context, [this, raw] {
            if (raw->client) {
                raw->toServer += raw->client->readAll();
                flush(*raw);
            }
        });
        QObject::connect(server, &QTcpSocket::readyRead, &m_context, [this, raw] {
            if (raw->server) {
                raw->toClient += raw->server->readAll();
                flush(*raw);
            }
        });
        QObject::connect(server, &QTcpSocket::connected, &m_context, [this, raw] {
            raw->serverConnected = true;
            flush(*raw);
        });
        QObject::connect(client, &QTcpSocket::disconnected, &m_context, [this, raw] {
            raw->clientClosed = true;
            flush(*raw);
        });
        QObject::connect(server, &QTcpSocket::disconnected, &m_context, [this, raw] {
            raw->serverClosed = true;
            flush(*raw);
        });
        QObject::connect(server, &QTcpSocket::errorOccurred, &m_context, [this, raw](QAbstractSocket::SocketError) {
            if (!raw->serverConnected) {
                resetLink(*raw);  // the server refused: so does the relay
            }
        });
        server->connectToHost(QHostAddress::LocalHost, m_targetPort);
    }
}

void FaultRelay::flush(Link& link) {
    if (link.done) {
        return;
    }
    // Checked before the mode, so the limit also holds while nothing is being forwarded.
    if (link.toServer.size() > kMaxHeldBytes || link.toClient.size() > kMaxHeldBytes) {
        resetLink(link);
        return;
    }
    if (m_mode != Mode::pass) {
        return;
    }
    if (link.serverConnected && !link.toServer.isEmpty()) {
        forward(link.server, std::exchange(link.toServer, {}));
    }
    if (!link.toClient.isEmpty()) {
        forward(link.client, std::exchange(link.toClient, {}));
    }
    if (link.clientClosed || link.serverClosed) {
        // A close goes on after the bytes before it.
        finish(link);
        // Captures the sockets and not the link, which a later accept may erase before the timer
        // fires.
        const auto close = [client = link.client, server = link.server] {
            if (server) {
                server->disconnectFromHost();
            }
            if (client) {
                client->disconnectFromHost();
            }
        };
        QTimer::singleShot(m_delay, &m_context, close);
    }
}

void FaultRelay::forward(QTcpSocket* to, QByteArray bytes) {
    const QPointer<QTcpSocket> target = to;
    if (m_delay.count() <= 0) {
        if (target) {
            target->write(bytes);
        }
        return;
    }
    // Each chunk gets its own timer, so the delay adds latency without making chunks wait for one
    // another.
    QTimer::singleShot(m_delay, &m_context, [target, bytes = std::move(bytes)] {
        if (target) {
            target->write(bytes);
        }
    });
}

void FaultRelay::resetLink(Link& link) {
    if (link.done) {
        return;
    }
    // Must come before the aborts: abort can emit `disconnected`, whose handler would otherwise
    // call flush on this link.
    finish(link);
    if (link.server) {
        link.server->abort();
    }
    if (link.client) {
        link.client->abort();
    }
}

void FaultRelay::finish(Link& link) {
    link.done = true;
    link.toServer.clear();
    link.toClient.clear();
    for (QTcpSocket* socket : {link.client.data(), link.server.data()}) {
        if (socket) {
            QObject::disconnect(socket, nullptr, &m_context, nullptr);
        }
    }
}

// Runs from the lifetime timer and again from the destructor; the second run finds the links done
// and skips them.
void FaultRelay::shutDown() {
    m_server.close();
    for (const std::unique_ptr<Link>& link : m_links) {
        resetLink(*link);
    }
}

}  // namespace zelmo::testing
