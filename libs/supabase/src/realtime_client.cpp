/*
 * Keeps the one WebSocket that the channels share, proves it alive with heartbeats and reopens it
 * after a loss. Incoming text is queued in m_inbox and handled in later turns of the event loop, a
 * limited number of frames at a time; each frame is parsed and passed to the channels with its
 * topic. onOpened() and onClosed() tell the channels about the connection, so that they join or
 * mark themselves failed. Loops over the channels run on a copy of the list, since callbacks may
 * add or remove some.
 */
#include "supabase/realtime_client.h"

#include "supabase/reconnect_backoff.h"
#include "supabase/url_query.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>
#include <QWebSocket>

#include <algorithm>
#include <deque>

namespace zelmo::supabase {
namespace {

Q_LOGGING_CATEGORY(lcSocket, "zelmo.supabase.realtime")

constexpr std::chrono::seconds kHeartbeatInterval(25);

QUrl socketUrlFor(const QUrl& projectUrl, const QString& apiKey) {
    QUrl url = projectUrl;
    // Only http maps to the unencrypted ws; any other scheme becomes wss. One trailing slash is
    // cut from the path, so /base/ gives /base/realtime/v1/websocket without a double slash.
    url.setScheme(projectUrl.scheme() == QLatin1String("http") ? QStringLiteral("ws") : QStringLiteral("wss"));
    url.setPath(projectUrl.path(QUrl::FullyEncoded).chopped(projectUrl.path().endsWith(QLatin1Char('/')) ? 1 : 0) +
                    QStringLiteral("/realtime/v1/websocket"),
                QUrl::StrictMode);
    url.setQuery(encodeQuery({{QStringLiteral("apikey"), apiKey}, {QStringLiteral("vsn"), QStringLiteral("1.0.0")}}),
                 QUrl::StrictMode);
    return url;
}

}  // namespace

// Text frames that have arrived but are not handled yet, oldest first.
struct RealtimeClient::Inbox : std::deque<QString> {};

// Members are initialised in the order of their declaration, so m_socketUrl has to be declared
// before m_apiKey, whose initialiser moves the key away.
RealtimeClient::RealtimeClient(const QUrl& projectUrl, QString apiKey, bool apiKeyIsJwt, Clock& clock)
    : m_socketUrl(socketUrlFor(projectUrl, apiKey)), m_apiKey(std::move(apiKey)), m_apiKeyIsJwt(apiKeyIsJwt),
      m_clock(clock), m_inbox(std::make_unique<Inbox>()), m_turns(std::make_unique<QObject>()) {}

RealtimeClient::~RealtimeClient() {
    disconnectSocket();
}

// The caller and the list share ownership of the channel, which refers back to this client, so the
// client must outlive it. A repeated name gives a second channel on the same topic, and both
// receive its frames.
std::shared_ptr<RealtimeChannel> RealtimeClient::channel(const QString& name) {
    auto channel = std::make_shared<RealtimeChannel>(*this, m_clock, name);
    m_channels.push_back(channel);
    return channel;
}

void RealtimeClient::removeChannel(const std::shared_ptr<RealtimeChannel>& channel) {
    if (!channel) {
        return;
    }
    // The leave frame must be sent while the socket still exists; removing the last channel closes
    // it below.
    channel->leave();
    std::erase(m_channels, channel);
    if (m_channels.empty()) {
        disconnectSocket();
    }
}

void RealtimeClient::setAccessToken(std::optional<QString> token) {
    if (token == m_accessToken) {
        return;
    }
    m_accessToken = std::move(token);
    const auto channels = m_channels;
    for (const auto& channel : channels) {
        channel->pushAccessToken();
    }
}

std::optional<QString> RealtimeClient::joinToken() const {
    if (m_accessToken) {
        return m_accessToken;
    }
    // A project key in another format is not offered as an access token; it still goes out in the
    // query of the socket URL.
    return m_apiKeyIsJwt ? std::optional<QString>(m_apiKey) : std::nullopt;
}

bool RealtimeClient::isConnected() const {
    return m_open;
}

QString RealtimeClient::nextRef() {
    return QString::number(++m_ref);
}

// A result of false means that the frame was dropped, not queued. m_open implies a live m_socket,
// because disconnectSocket() clears both.
bool RealtimeClient::send(const Json& frame) {
    if (!m_open) {
        return false;
    }
    m_socket->sendTextMessage(QString::fromStdString(frame.dump()));
    return true;
}

void RealtimeClient::connectSocket() {
    // The socket exists from the start of an attempt, so channels that subscribe while it is still
    // connecting do not open a second one.
    if (m_socket) {
        return;
    }
    m_reconnectTimer.reset();
    m_socket = std::make_unique<QWebSocket>();
    QWebSocket* socket = m_socket.get();
    QObject::connect(socket, &QWebSocket::connected, socket, [this] { onOpened(); });
    QObject::connect(socket, &QWebSocket::disconnected, socket, [this] { onClosed(); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this](const QString& text) { onText(text); });
    // Certificate errors are never ignored: the handshake fails and the socket closes.
    socket->open(m_socketUrl);
}

void RealtimeClient::disconnectSocket() {
    // Frames of a connection that is gone mean nothing to the next one.
    m_inbox->clear();
    m_heartbeatTimer.reset();
    m_reconnectTimer.reset();
    m_pendingHeartbeat.reset();
    m_open = false;
    // Signals are cut before close(), as the disconnected signal would otherwise run onClosed()
    // and start a reconnect. The object is deleted later because this may run inside one of its
    // own signal handlers.
    if (auto socket = std::move(m_socket)) {
        socket->disconnect();
        socket->close();  // flushes what was queued (a last phx_leave) before the close frame
        socket.release()->deleteLater();
    }
}

void RealtimeClient::onOpened() {
    m_open = true;
    // A connection that opened starts the backoff afresh for the next loss.
    m_reconnectAttempts = 0;
    m_pendingHeartbeat.reset();
    m_heartbeatTimer = m_clock.periodic(kHeartbeatInterval, [this] { heartbeat(); });
    const auto channels = m_channels;
    for (const auto& channel : channels) {
        channel->socketOpened();
    }
}

void RealtimeClient::onClosed() {
    qCInfo(lcSocket) << "Realtime connection closed";
    // What arrived before the close is handled before the channels hear of it.
    handleWaiting(m_inbox->size());
    // Drops the old socket before the channels are told, so that connectSocket() can create a new
    // one.
    disconnectSocket();
    const auto channels = m_channels;
    for (const auto& channel : channels) {
        channel->socketLost();
    }
    // The callbacks may have removed the last channel, and then no connection is needed.
    if (m_channels.empty()) {
        return;
    }
    m_reconnectTimer = m_clock.singleShot(reconnectBackoff(m_reconnectAttempts++), [this] { connectSocket(); });
}

void RealtimeClient::heartbeat() {
    // A reply has until the next beat, 25 seconds later, to arrive. If one beat sends ref 5,
    // handle() clears it on a reply with ref 5; if the next beat still finds it and no frame is
    // waiting, the connection is treated as closed.
    if (m_pendingHeartbeat) {
        if (!m_inbox->empty()) {
            return;  // its reply may be among the frames still waiting; judge at the next beat
        }
        // The previous heartbeat went unanswered: the connection is dead even if the socket says otherwise.
        qCInfo(lcSocket) << "Heartbeat timed out";
        onClosed();
        return;
    }
    m_pendingHeartbeat = nextRef();
    send(Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()},
              {"ref", m_pendingHeartbeat->toStdString()}});
}

void RealtimeClient::onText(const QString& text) {
    m_inbox->push_back(text);
    scheduleTurn();
}

void RealtimeClient::scheduleTurn() {
    // At most one turn is queued at a time. The flag is cleared before the frames are handled, so
    // that handleWaiting() can post the next turn. With m_turns as the context object, a turn
    // still queued when the client is destroyed is discarded.
    if (m_turnPosted) {
        return;
    }
    m_turnPosted = true;
    QMetaObject::invokeMethod(
        m_turns.get(),
        [this] {
            m_turnPosted = false;
            handleWaiting(kFramesPerTurn);
        },
        Qt::QueuedConnection);
}

void RealtimeClient::handleWaiting(std::size_t limit) {
    // A callback may close the socket (emptying the inbox) or run a nested event loop that handles
    // later frames: take each frame out before handling it.
    for (std::size_t handled = 0; handled < limit && !m_inbox->empty(); ++handled) {
        const QString text = std::move(m_inbox->front());
        m_inbox->pop_front();
        handle(text);
    }
    // Leftover frames get a turn of their own, which lets other events run in between: with five
    // waiting and a limit of two, three remain for later turns.
    if (!m_inbox->empty()) {
        scheduleTurn();
    }
}

void RealtimeClient::handle(const QString& text) {
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    if (!frame.is_object() || !frame.contains("topic") || !frame["topic"].is_string()) {
        return;
    }
    const QString topic = QString::fromStdString(frame["topic"].get<std::string>());
    // This topic belongs to the connection and not to a channel. Only the ref of the outstanding
    // heartbeat clears it.
    if (topic == QLatin1String("phoenix")) {
        if (m_pendingHeartbeat && frame.contains("ref") && frame["ref"] == m_pendingHeartbeat->toStdString()) {
            m_pendingHeartbeat.reset();
        }
        return;
    }
    const auto channels = m_channels;
    for (const auto& channel : channels) {
        if (channel->topic() == topic) {
            channel->handle(frame);
        }
    }
}

}  // namespace zelmo::supabase
