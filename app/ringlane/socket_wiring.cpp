/*
 * Installs the socket's callbacks for one connection and decides what follows a close. The open,
 * message and close callbacks first check that their generation is still current. A close after a
 * successful opening goes to recovery; one before it counts as a failure and leads to another try
 * or to giving up.
 */
#include "ringlane/socket_wiring.h"

#include "ringlane/call_recovery.h"
#include "ringlane/connection_timers.h"
#include "ringlane/gateway_registration.h"
#include "ringlane/tx_socket.h"
#include "ringlane/utils/web_socket_utils.h"

#include <memory>

namespace zelmo::ringlane {

void SocketWiring::wire(quint64 generation, std::function<void()> onOpened) {
    // Shared by the open and close callbacks of this connection alone; the next wire() starts with
    // a fresh flag.
    auto established = std::make_shared<bool>(false);
    m_socket.onOpen = [this, generation, established, onOpened = std::move(onOpened)] {
        if (!m_timers.isCurrent(generation)) {
            return;
        }
        *established = true;
        m_failuresInARow = 0;
        m_client.onSocketOpened();
        m_recovery.markDroppedCallsReconnecting(NetworkReason::networkSwitch);
        onOpened();
    };
    m_socket.onMessage = [this, generation](const QString& data) {
        if (m_timers.isCurrent(generation)) {
            m_client.onFrame(data);
        }
    };
    m_socket.onClose = [this, generation, established](int code, const QString& reason) {
        if (m_timers.isCurrent(generation)) {
            onClosed(code, reason, *established);
        }
    };
    m_socket.onMetricsUpdate = [](const SocketConnectionMetrics&) {};
}

void SocketWiring::onClosed(int code, const QString& reason, bool established) {
    m_client.onSocketClosed();
    const bool clean = WebSocketUtils::isCleanClose(code, reason);
    m_client.log(LogLevel::info, QStringLiteral("Socket closed with code %1 (%2)")
                                     .arg(code)
                                     .arg(clean ? QStringLiteral("clean") : QStringLiteral("not clean")));
    if (established) {
        m_client.onSocketLost();
        return;
    }
    ++m_failuresInARow;
    // The count runs on past the limit while recovery waits, so the test is for at least the
    // limit, not equality: the first failure after the waiting ends gives up.
    if (m_failuresInARow >= GatewayRegistration::kMaxRetries && !m_recovery.isWaiting()) {
        m_failuresInARow = 0;
        m_client.onSocketGivenUp();
        return;
    }
    m_client.reconnectToSocket();
}

}  // namespace zelmo::ringlane
