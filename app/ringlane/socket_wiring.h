#pragma once

#include "ringlane/utils/logging/log_level.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace zelmo::ringlane {

class CallRecovery;
class ConnectionTimers;
class TxSocket;

// Ties the socket's callbacks to one connection of the client; what the socket reports for an older
// connection is ignored. A socket that was up and then closed without the client asking (by the network,
// found dead by its silence check, or closed by the server, cleanly or not: a restart or a load
// balancer's going-away is a close handshake too) is recovered like a network loss; the client's own
// closes belong to a retired connection and never reach here. A connection that never opened is tried
// again a few times in a row, then given up on, so the session is never taken for registered on a
// dead socket; while calls wait for the link to come back the tries go on, as their own time-outs end
// them when it does not.
class SocketWiring {
public:
    class Client {
    public:
        virtual void log(LogLevel level, const QString& message) const = 0;
        virtual void onSocketOpened() = 0;
        virtual void onSocketClosed() = 0;
        virtual void onFrame(const QString& data) = 0;
        // The socket of a session that was up is lost: recover it like a lost network.
        virtual void onSocketLost() = 0;
        virtual void reconnectToSocket() = 0;
        // The connection could not be opened in the tries allowed.
        virtual void onSocketGivenUp() = 0;

    protected:
        ~Client() = default;
    };

    SocketWiring(TxSocket& socket, ConnectionTimers& timers, CallRecovery& recovery, Client& client)
        : m_socket(socket), m_timers(timers), m_recovery(recovery), m_client(client) {}
    SocketWiring(const SocketWiring&) = delete;
    SocketWiring& operator=(const SocketWiring&) = delete;

    // The socket now serves connection `generation`; `onOpened` runs once it opens.
    void wire(quint64 generation, std::function<void()> onOpened);
    // Connections in a row that closed before opening.
    int failuresInARow() const { return m_failuresInARow; }
    void resetFailures() { m_failuresInARow = 0; }

private:
    void onClosed(int code, const QString& reason, bool established);

    TxSocket& m_socket;
    ConnectionTimers& m_timers;
    CallRecovery& m_recovery;
    Client& m_client;
    int m_failuresInARow = 0;
};

}  // namespace zelmo::ringlane
