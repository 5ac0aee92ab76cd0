/*
 * Accepts realtime sockets, turns each into a session, and passes every batch of committed changes
 * to all of them. A change's message is built once per batch and shared, while each session
 * decides which of its channels may see it. The sessions also share the visibility check, the
 * account status, the quotas and the backlog, which live here and must outlive them.
 */
#include "realtime/realtime_service.h"

#include "http/query_string.h"

#include <QHash>
#include <QUrl>
#include <QWebSocket>

namespace zelmo::gateway {

// Members are initialized in the order the header declares them. The feed comes last because its
// callbacks use the log and the sessions, and it is therefore destroyed first. The quota and
// backlog precede the session list, since session destructors still give back to them.
RealtimeService::RealtimeService(const QByteArray& conninfo, PgConnection& connection, const SchemaCatalog& catalog,
                                 const RequestAuthenticator& authenticator, Clock& clock, int channelsPerSocket,
                                 int channelsPerUser, const RealtimeLimits& limits)
    : m_catalog(catalog), m_authenticator(authenticator), m_clock(clock), m_visibility(connection, catalog),
      m_accounts(connection), m_quota{channelsPerSocket, KeyedQuota(channelsPerUser), limits.bindingsPerChannel, KeyedQuota(limits.bindingsPerUser)},
      m_backlog(limits.backlogPerUser, limits.backlogTotal), m_log(connection), m_feed(
                             conninfo, [this](const QList<qint64>& ids) { return m_log.read(ids); },
                             [this](const std::vector<Change>& changes) { deliver(changes); }) {}

void RealtimeService::deliver(const std::vector<Change>& changes) {
    if (m_sessions.empty()) {
        return;
    }
    std::vector<std::string> messages;
    messages.reserve(changes.size());
    // A burst is mostly one or two tables: their column lists are written once.
    QHash<QString, std::string> columns;
    for (const Change& change : changes) {
        const TableInfo* table = m_catalog.table(change.table);
        if (table == nullptr) {
            // An empty text holds the place, so that messages[i] always belongs to changes[i];
            // sessions skip it.
            messages.emplace_back();
            continue;
        }
        auto known = columns.find(change.table);
        if (known == columns.end()) {
            known = columns.insert(change.table, Change::columnsJson(*table));
        }
        messages.push_back(change.message(*table, *known));
    }
    // Comes before the sessions, which all put this batch to the same visibility check.
    m_visibility.startBatch();
    for (const auto& session : m_sessions) {
        session->deliver(changes, messages);
    }
    for (const QString& userId : AccountStatus::cutOff(changes)) {
        for (const auto& session : m_sessions) {
            session->closeChannelsOf(userId);
        }
    }
}

void RealtimeService::accept(std::unique_ptr<QWebSocket> socket) {
    QByteArray key = socket->request().rawHeader("apikey");
    QString vsn;
    for (const auto& [name, value] : QueryString::decode(socket->requestUrl().query(QUrl::FullyEncoded).toUtf8())) {
        // The header wins over the query parameter, which counts only when no key has been found
        // yet.
        if (name == QLatin1String("apikey") && key.isEmpty()) {
            key = value.toUtf8();
        } else if (name == QLatin1String("vsn")) {
            vsn = value;
        }
    }
    const auto outcome = m_authenticator.identityFromToken(key);
    if (!outcome.identity) {
        // The socket is still owned by this function, so a refused one is destroyed on return and
        // no session is created for it.
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid API key"));
        return;
    }
    const auto version = PhoenixFrame::version(vsn);
    if (!version) {
        socket->close(QWebSocketProtocol::CloseCodeProtocolError, QStringLiteral("Unsupported serializer version"));
        return;
    }
    // Taken before the move below; the disconnect handler uses it to find the session that owns
    // this socket.
    QWebSocket* raw = socket.get();
    m_sessions.push_back(std::make_unique<RealtimeSession>(std::move(socket), *version, *outcome.identity,
                                                           m_authenticator, m_catalog, m_visibility, m_accounts, m_quota, m_backlog, m_clock));
    // Never freed inside the socket's own signal (the socket is still at work when it emits) nor while a
    // delivery walks the sessions: the session goes once control is back in the event loop.
    connect(
        raw, &QWebSocket::disconnected, this,
        [this, raw] { m_sessions.remove_if([raw](const auto& session) { return session->socket() == raw; }); },
        Qt::QueuedConnection);
}

}  // namespace zelmo::gateway
