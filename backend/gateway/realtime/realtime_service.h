#pragma once

#include "http/request_authenticator.h"
#include "realtime/account_status.h"
#include "realtime/change_feed.h"
#include "realtime/change_log.h"
#include "realtime/realtime_backlog.h"
#include "realtime/realtime_limits.h"
#include "realtime/realtime_session.h"
#include "realtime/visibility_check.h"

#include <QObject>

#include <list>
#include <memory>

namespace zelmo::gateway {

// /realtime/v1/websocket: owns the open sessions and fans each committed change out to them. A change
// that deactivates an account closes that account's channels once the change itself is delivered.
class RealtimeService final : public QObject {
public:
    // The largest message a client may send (a join with many bindings is a few kilobytes); a larger
    // one closes the socket instead of being buffered.
    static constexpr qint64 kMaxClientMessageBytes = 1024 * 1024;

    RealtimeService(const QByteArray& conninfo, PgConnection& connection, const SchemaCatalog& catalog,
                    const RequestAuthenticator& authenticator, Clock& clock, int channelsPerSocket, int channelsPerUser,
                    const RealtimeLimits& limits);

    void accept(std::unique_ptr<QWebSocket> socket);

private:
    void deliver(const std::vector<Change>& changes);

    const SchemaCatalog& m_catalog;
    const RequestAuthenticator& m_authenticator;
    Clock& m_clock;
    VisibilityCheck m_visibility;
    AccountStatus m_accounts;
    ChannelQuota m_quota;
    RealtimeBacklog m_backlog;
    ChangeLog m_log;
    std::list<std::unique_ptr<RealtimeSession>> m_sessions;
    ChangeFeed m_feed;
};

}  // namespace zelmo::gateway
