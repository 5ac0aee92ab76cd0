#pragma once

#include "ringlane/tx_socket_ping_metrics_mixin.h"

#include <QDateTime>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWebSocket;

namespace zelmo::ringlane {

// The client's one WebSocket to the signalling server. Every connect and close starts a new
// generation; events of older connections are dropped, and a connection that finishes opening for an
// older generation is closed at once. An opening that takes more than 10 s, and an open connection
// that answers nothing (no keep-alive answer, no message) for 20 s, are ended and reported through
// onClose like a connection that failed or vanished.
class TxSocket : public TxSocketPingMetricsMixin {
public:
    explicit TxSocket(Clock& clock = Clock::system());
    ~TxSocket();
    TxSocket(const TxSocket&) = delete;
    TxSocket& operator=(const TxSocket&) = delete;

    QString hostAddress;
    std::function<void()> onOpen;
    std::function<void(const QString&)> onMessage;
    std::function<void(int code, const QString& reason)> onClose;

    // Opens hostAddress; a failure arrives as onClose(500, text). A plain ws:// address is refused
    // unless it names the loopback interface.
    void connect();
    // Sends one text frame when open; otherwise the text is dropped.
    void send(const QString& text);
    // Ends the current connection on this side; no onClose follows for it.
    void close();
    bool isOpen() const;

    // Test builds trust their own certificate authority here; production keeps the system's.
    void setSslConfiguration(std::optional<QSslConfiguration> configuration);

private:
    struct Connection;

    bool isActiveSocket(quint64 generation, const QWebSocket* socket) const;
    void reportClosed(quint64 generation, QWebSocket* socket, int code, const QString& reason,
                      const std::function<void(int, const QString&)>& closeCallback);
    void retire(QWebSocket* socket);
    void watchForSilence(quint64 generation, QWebSocket* socket, std::chrono::milliseconds wait,
                         const std::function<void(int, const QString&)>& closeCallback);

    Clock& m_clock;
    QWebSocket* m_socket = nullptr;
    bool m_opened = false;
    quint64 m_connectGeneration = 0;
    std::unique_ptr<Timer> m_keepAlive;
    // The opening's deadline, then the silence check of the open connection.
    std::unique_ptr<Timer> m_watchdog;
    QDateTime m_lastHeard;
    std::optional<QSslConfiguration> m_sslConfiguration;
};

}  // namespace zelmo::ringlane
