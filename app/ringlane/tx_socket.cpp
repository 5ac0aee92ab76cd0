/*
 * Runs one QWebSocket at a time for the signalling link, driven by Qt signals and by timers from
 * m_clock. connect() builds the socket and gives its handlers copies of the generation and the
 * callbacks, so isActiveSocket can tell whether an event still belongs to the current connection.
 * An ending found by a handler or a timer goes through reportClosed, which clears the state before
 * it calls back; close() and a replacing connect() end a connection without a report. Incoming
 * text feeds the base class's ping figures first and then onMessage.
 */
#include "ringlane/tx_socket.h"

#include "ringlane/telephony_deployment.h"
#include "ringlane/utils/logging/global_logger.h"

#include <QUrl>
#include <QWebSocket>

#include <memory>

namespace zelmo::ringlane {
namespace {

// kDeadLinkSilence is derived from this, so changing it also moves the silence limit.
constexpr std::chrono::seconds kKeepAliveInterval{10};
// A connection that answers nothing, neither a keep-alive nor a message, for two keep-alive periods is
// dead (a sleeping laptop, a dropped VPN, a NAT that forgot the flow) even though no close arrives.
constexpr std::chrono::milliseconds kDeadLinkSilence = 2 * kKeepAliveInterval;
// An opening that neither succeeds nor fails within this time is given up.
constexpr std::chrono::seconds kOpenTimeout{10};
constexpr qint64 kMaxIncomingFrame = 4 * 1024 * 1024;
// Reported both for a link that vanished and for one ended by the silence check.
constexpr int kAbnormalClosure = 1006;

}  // namespace

TxSocket::TxSocket(Clock& clock) : TxSocketPingMetricsMixin(clock), m_clock(clock) {}

TxSocket::~TxSocket() {
    if (m_socket) {
        retire(m_socket);
    }
}

// Read only while connect() builds a socket, so a change takes effect with the next connect().
void TxSocket::setSslConfiguration(std::optional<QSslConfiguration> configuration) {
    m_sslConfiguration = std::move(configuration);
}

// The generation alone is not enough: reportClosed leaves it unchanged and only clears m_socket,
// and that is what stops a second report for the same connection.
bool TxSocket::isActiveSocket(quint64 generation, const QWebSocket* socket) const {
    return generation == m_connectGeneration && socket == m_socket;
}

bool TxSocket::isOpen() const {
    return m_socket && m_opened && m_socket->state() == QAbstractSocket::ConnectedState;
}

// Signals are cut first so that abort() cannot run the handlers and report a close. Deletion is
// deferred because this can run inside one of the socket's own signals.
void TxSocket::retire(QWebSocket* socket) {
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
}

void TxSocket::connect() {
    const quint64 generation = ++m_connectGeneration;
    // Copies tie this connection to the callbacks set now; assigning onOpen, onMessage or onClose
    // later affects only the next connect().
    const auto openCallback = onOpen;
    const auto messageCallback = onMessage;
    const auto closeCallback = onClose;

    if (m_socket) {
        retire(m_socket);
        m_socket = nullptr;
    }
    m_keepAlive.reset();
    m_watchdog.reset();
    m_opened = false;

    const QUrl url(hostAddress);
    // Refused before a socket exists, so onClose runs inside this call, before connect() returns.
    if (!url.isValid() || (url.scheme() != QLatin1String("wss") &&
                           !(url.scheme() == QLatin1String("ws") && TelephonyDeployment::isLoopbackHost(url.host())))) {
        cleanPingIntervals();
        if (closeCallback) {
            closeCallback(500, QStringLiteral("Refused to open a connection to an insecure or invalid address"));
        }
        return;
    }

    auto* socket = new QWebSocket();
    m_socket = socket;
    socket->setMaxAllowedIncomingMessageSize(kMaxIncomingFrame);
    socket->setMaxAllowedIncomingFrameSize(kMaxIncomingFrame);
    if (m_sslConfiguration) {
        socket->setSslConfiguration(*m_sslConfiguration);
    }

    // Stored in the same member that later holds the silence check, so a successful opening
    // replaces this deadline.
    m_watchdog = m_clock.singleShot(kOpenTimeout, [=, this] {
        if (isActiveSocket(generation, socket) && !m_opened) {
            reportClosed(generation, socket, 500, QStringLiteral("Timed out opening the connection"), closeCallback);
        }
    });
    QObject::connect(socket, &QWebSocket::connected, socket, [=, this] {
        if (!isActiveSocket(generation, socket)) {
            return;
        }
        // Set before openCallback runs, because send() drops text until isOpen() is true and the
        // callback may want to send at once.
        m_opened = true;
        m_keepAlive = m_clock.periodic(kKeepAliveInterval, [this, generation, socket] {
            if (isActiveSocket(generation, socket)) {
                socket->ping();
            }
        });
        // The opening counts as something heard; without this the first silence check would
        // measure from an older connection or from an unset time.
        m_lastHeard = m_clock.now();
        watchForSilence(generation, socket, kDeadLinkSilence, closeCallback);
        initializePingTracking();
        if (openCallback) {
            openCallback();
        }
        // openCallback may have called close() or connect(), in which case these metrics would
        // belong to a connection that is gone.
        if (isActiveSocket(generation, socket)) {
            emitInitialMetrics();
        }
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [=, this](const QString& text) {
        if (!isActiveSocket(generation, socket)) {
            return;
        }
        m_lastHeard = m_clock.now();
        // A ping text is counted here and still passed on to messageCallback.
        if (isPingMessage(text)) {
            handlePingReceived();
        }
        if (messageCallback) {
            messageCallback(text);
        }
    });
    // Answers to socket->ping() prove the link is alive but do not count as server pings in the
    // metrics.
    QObject::connect(socket, &QWebSocket::pong, socket, [=, this] {
        if (isActiveSocket(generation, socket)) {
            m_lastHeard = m_clock.now();
        }
    });
    // Reports only a failed opening. Once open, the disconnected handler reports the end, with its
    // close code.
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket, [=, this](QAbstractSocket::SocketError) {
        if (isActiveSocket(generation, socket) && !m_opened) {
            reportClosed(generation, socket, 500, socket->errorString(), closeCallback);
        }
    });
    // The close code is only meaningful after a closing handshake; a connection that simply vanished
    // is reported with the protocol's code for an abnormal closure.
    auto handshake = std::make_shared<bool>(false);
    // Both lambdas capture by copy, so the flag sits behind a shared_ptr for the disconnected
    // handler to see what this one sets.
    QObject::connect(socket, &QWebSocket::aboutToClose, socket, [handshake] { *handshake = true; });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [=, this] {
        if (!isActiveSocket(generation, socket)) {
            return;
        }
        if (!m_opened) {
            reportClosed(generation, socket, 500, socket->errorString(), closeCallback);
            return;
        }
        const QString reason = socket->closeReason();
        const int code = *handshake ? static_cast<int>(socket->closeCode()) : kAbnormalClosure;
        reportClosed(generation, socket, code, reason.isEmpty() ? QStringLiteral("Closed for unknown reason") : reason,
                     closeCallback);
    });
    // Opened last, when the handlers and the deadline are already in place.
    socket->open(url);
}

// Checks once the connection may have been silent for the whole limit, and again for the rest of the
// limit when something was heard meanwhile: one timer per keep-alive period, not one per frame.
void TxSocket::watchForSilence(quint64 generation, QWebSocket* socket, std::chrono::milliseconds wait,
                               const std::function<void(int, const QString&)>& closeCallback) {
    // With last traffic 14 s after opening, the check at 20 s finds 6 s of silence and waits the
    // remaining 14 s, so it looks again at 34 s. The capture copies closeCallback, so the timer
    // does not depend on the caller's reference.
    m_watchdog = m_clock.singleShot(wait, [=, this] {
        if (!isActiveSocket(generation, socket)) {
            return;
        }
        const std::chrono::milliseconds silent(m_lastHeard.msecsTo(m_clock.now()));
        if (silent < kDeadLinkSilence) {
            watchForSilence(generation, socket, kDeadLinkSilence - silent, closeCallback);
            return;
        }
        GlobalLogger::w(QStringLiteral("TxSocket :: Nothing heard from the server for %1 s; the connection is dead")
                            .arg(silent.count() / 1000));
        reportClosed(generation, socket, kAbnormalClosure, QStringLiteral("No answer from the server"), closeCallback);
    });
}

// The callback comes last, with m_socket already null and the timers gone, so it may call
// connect() straight away and nothing here overwrites the new connection's state.
void TxSocket::reportClosed(quint64 generation, QWebSocket* socket, int code, const QString& reason,
                            const std::function<void(int, const QString&)>& closeCallback) {
    cleanPingIntervals();
    m_keepAlive.reset();
    m_watchdog.reset();
    if (isActiveSocket(generation, socket)) {
        m_socket = nullptr;
        m_opened = false;
        retire(socket);
    }
    if (closeCallback) {
        closeCallback(code, reason);
    }
}

void TxSocket::send(const QString& text) {
    // This also covers the time between connect() and the connected signal: early text is dropped,
    // not queued.
    if (!isOpen()) {
        // The text may hold a login token, so only its size is logged.
        GlobalLogger::d(QStringLiteral("WebSocket not connected, message of %1 characters not sent").arg(text.size()));
        return;
    }
    m_socket->sendTextMessage(text);
}

void TxSocket::close() {
    // Makes events and timers of the ended connection stale even if one still fires.
    ++m_connectGeneration;
    cleanPingIntervals();
    m_keepAlive.reset();
    m_watchdog.reset();
    m_opened = false;
    if (m_socket) {
        QWebSocket* socket = m_socket;
        m_socket = nullptr;
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        // retire() would abort an open connection; here it gets an orderly close, and only one
        // that is not connected is aborted.
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->close();
        } else {
            socket->abort();
        }
        socket->deleteLater();
    }
}

}  // namespace zelmo::ringlane
