#pragma once

#include "http/request_authenticator.h"
#include "realtime/account_status.h"
#include "realtime/binding.h"
#include "realtime/channel_quota.h"
#include "realtime/realtime_backlog.h"
#include "realtime/change.h"
#include "realtime/phoenix_frame.h"
#include "realtime/visibility_check.h"

#include <base/timer.h>

#include <QDateTime>
#include <QObject>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QWebSocket;

namespace zelmo::gateway {

// One realtime socket speaking Phoenix channel frames (vsn 1.0.0 or 2.0.0): joins with postgres_changes
// bindings, heartbeats, token updates, leaves, and delivery of visible changes. Channels of an account
// that is deactivated are closed, and the account cannot join again. Joins past the socket's or the
// user's share of channels, or past the channel's or the user's share of bindings (ChannelQuota), are
// refused with an error reply.
class RealtimeSession final : public QObject {
public:
    RealtimeSession(std::unique_ptr<QWebSocket> socket, PhoenixFrame::Version version, Identity socketIdentity,
                    const RequestAuthenticator& authenticator, const SchemaCatalog& catalog, VisibilityCheck& visibility,
                    AccountStatus& accounts, ChannelQuota& quota, RealtimeBacklog& backlog, Clock& clock);
    ~RealtimeSession() override;

    // `messages[i]` is the push data of `changes[i]` as JSON text (empty for a table outside the
    // catalog). Each channel checks visibility once per binding (and table) for the whole batch.
    void deliver(const std::vector<Change>& changes, const std::vector<std::string>& messages);
    QWebSocket* socket() const { return m_socket.get(); }
    // Closes the channels that listen as the user.
    void closeChannelsOf(const QString& userId);
    // Drops the client for what waits unsent to it; it reconnects and reads its data afresh.
    void dropBehind();

private:
    // What may wait unsent for one client before it is dropped.
    static constexpr qint64 kMaxBacklogBytes = 16LL * 1024 * 1024;
    struct Channel {
        Json joinRef;
        Identity identity;
        std::vector<Binding> bindings;
        std::unique_ptr<Timer> expiry;
        QString quotaUser;  // the user whose share the channel (and its bindings) counts against, if any
    };

    void receive(const QString& text);
    void join(const PhoenixFrame& frame);
    void updateToken(const QString& topic, const Json& payload);
    void scheduleExpiry(const QString& topic, Channel& channel);
    void closeChannel(const QString& topic, const QString& message);
    void dropChannel(const QString& topic);
    // Gives the channel's share back to its user.
    void giveBack(const Channel& channel);
    void reply(const PhoenixFrame& request, const char* status, const Json& response);
    void push(const QString& topic, const char* event, const Json& payload);
    void send(const PhoenixFrame& frame);
    // Sends `frame` with `payloadText` as its payload.
    void send(const PhoenixFrame& frame, const std::string& payloadText);
    // The push data of an update with only the key of its old row, for a subscriber who may not read the
    // old values (rare: it is written afresh each time).
    std::string keyOnlyMessage(const Change& change) const;
    // Whether a frame may go out now; drops a client that does not keep up.
    bool mayWrite();
    // Whether what waits unsent for the client is within bounds.
    bool keepsUp();
    // Counts what waits unsent against the socket's owner and the process, and drops whom that puts over.
    void noteBacklog();
    // The user whose backlog this socket counts against: the one its channels listen as, or, while none
    // does, the client's address.
    QString owner() const;

    std::unique_ptr<QWebSocket> m_socket;
    PhoenixFrame::Version m_version;
    Identity m_socketIdentity;
    const RequestAuthenticator& m_authenticator;
    const SchemaCatalog& m_catalog;
    VisibilityCheck& m_visibility;
    AccountStatus& m_accounts;
    ChannelQuota& m_quota;
    RealtimeBacklog& m_backlog;
    Clock& m_clock;
    QString m_address;
    std::map<QString, Channel> m_channels;
    QDateTime m_lastFrame;
    std::unique_ptr<Timer> m_idleCheck;
};

}  // namespace zelmo::gateway
