#pragma once

#include "supabase/realtime_channel.h"

#include "base/clock.h"
#include "base/json.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWebSocket;

namespace zelmo::supabase {

// The realtime socket (Phoenix channels, JSON frames vsn 1.0.0). Connects when the first channel
// subscribes, sends a heartbeat every 25 s (a missed reply means a dead connection), reconnects with
// back-off (1, 2, 5, then 10 s) and rejoins every channel, and pushes a new access token to every
// joined channel when the session changes.
//
// Received frames wait in an inbox and are handled a few at a time, one slice per turn of the event
// loop, in the order they arrived: a burst of thousands of changes never holds the loop for long.
class RealtimeClient {
public:
    // Frames handled in one turn of the event loop.
    static constexpr int kFramesPerTurn = 32;

    // `projectUrl` is the backend's origin; the socket URL is derived from it.
    RealtimeClient(const QUrl& projectUrl, QString apiKey, bool apiKeyIsJwt, Clock& clock);
    ~RealtimeClient();
    RealtimeClient(const RealtimeClient&) = delete;
    RealtimeClient& operator=(const RealtimeClient&) = delete;

    std::shared_ptr<RealtimeChannel> channel(const QString& name);
    // Leaves the channel; closes the socket when it was the last one.
    void removeChannel(const std::shared_ptr<RealtimeChannel>& channel);

    // The signed-in user's token, or none to act with the project key's identity.
    void setAccessToken(std::optional<QString> token);

    bool isConnected() const;

private:
    friend class RealtimeChannel;

    // The token channels join with.
    std::optional<QString> joinToken() const;
    QString nextRef();
    bool send(const Json& frame);
    void connectSocket();
    void disconnectSocket();
    void onOpened();
    void onClosed();
    void onText(const QString& text);
    // Handles up to `limit` waiting frames, then asks for another turn while frames are left.
    void handleWaiting(std::size_t limit);
    void scheduleTurn();
    void handle(const QString& text);
    void heartbeat();

    QUrl m_socketUrl;
    QString m_apiKey;
    bool m_apiKeyIsJwt;
    Clock& m_clock;
    std::optional<QString> m_accessToken;
    std::unique_ptr<QWebSocket> m_socket;
    // Received and not yet handled, oldest first; `m_turns` receives the posted slices (and drops
    // them when the client goes).
    struct Inbox;
    std::unique_ptr<Inbox> m_inbox;
    std::unique_ptr<QObject> m_turns;
    bool m_turnPosted = false;
    std::vector<std::shared_ptr<RealtimeChannel>> m_channels;
    quint64 m_ref = 0;
    std::optional<QString> m_pendingHeartbeat;
    int m_reconnectAttempts = 0;
    bool m_open = false;
    std::unique_ptr<Timer> m_heartbeatTimer;
    std::unique_ptr<Timer> m_reconnectTimer;
};

}  // namespace zelmo::supabase
