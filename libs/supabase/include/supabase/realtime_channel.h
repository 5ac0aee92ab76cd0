#pragma once

#include "supabase/postgres_change.h"

#include "base/clock.h"
#include "base/json.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace zelmo::supabase {

class RealtimeClient;

enum class ChannelStatus {
    // The server accepted the join; changes start flowing once Subscribed arrives.
    Joined,
    // The database subscription is live ("Subscribed to PostgreSQL").
    Subscribed,
    // The join was refused, the server reported a problem, or the connection was lost. The channel
    // rejoins by itself with back-off.
    ChannelError,
    // No reply to the join within 10 s; the channel tries again.
    TimedOut,
    // The server closed the channel for good.
    Closed,
};

// One topic on the realtime socket with its postgres_changes bindings. Add bindings, then subscribe();
// the channel joins whenever the socket is (re)connected and rejoins after errors, each time with the
// current access token. Obtain it from RealtimeClient::channel and end it with removeChannel; it must
// not be used after its client is gone.
class RealtimeChannel {
public:
    using ChangeCallback = std::function<void(const PostgresChange&)>;
    using StatusCallback = std::function<void(ChannelStatus status, const QString& message)>;

    RealtimeChannel(RealtimeClient& client, Clock& clock, QString name);
    RealtimeChannel(const RealtimeChannel&) = delete;
    RealtimeChannel& operator=(const RealtimeChannel&) = delete;

    // Only before subscribe(). The callbacks of all bindings a change matches run one after another,
    // in the order the bindings were added.
    RealtimeChannel& onPostgresChanges(PostgresChangesFilter filter, ChangeCallback callback);
    void subscribe(StatusCallback callback = {});

    const QString& topic() const { return m_topic; }
    bool isJoined() const { return m_state == State::Joined; }

private:
    friend class RealtimeClient;
    enum class State { Closed, Joining, Joined, Errored, Leaving };

    struct Binding {
        PostgresChangesFilter filter;
        ChangeCallback callback;
        std::optional<qint64> serverId;
    };

    // Called by the client.
    void handle(const Json& frame);
    void socketOpened();
    void socketLost();
    void pushAccessToken();
    void leave();

    void join();
    void joined(const Json& response);
    void failed(ChannelStatus status, const QString& message);
    void scheduleRejoin();
    void dispatch(const Json& payload);
    void report(ChannelStatus status, const QString& message = {});

    RealtimeClient& m_client;
    Clock& m_clock;
    QString m_topic;
    QList<Binding> m_bindings;
    StatusCallback m_statusCallback;
    State m_state = State::Closed;
    bool m_wanted = false;
    bool m_closingAfterSystemError = false;
    QString m_joinRef;
    int m_rejoinAttempts = 0;
    std::unique_ptr<Timer> m_joinTimeout;
    std::unique_ptr<Timer> m_rejoinTimer;
};

}  // namespace zelmo::supabase
