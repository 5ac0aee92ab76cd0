#pragma once

#include <QHash>
#include <QString>

#include <unordered_map>

namespace zelmo::gateway {

class RealtimeSession;

// What waits unsent on the realtime sockets, per owner (the user listening on a socket, or the
// address of one that listens without a user) and in all. Past an owner's total, that owner's socket
// furthest behind goes (not one of its sockets that reads); past the process's, the socket furthest
// behind goes, whoever's it is.
// A client dropped so reconnects and reads afresh, as after any lost connection.
class RealtimeBacklog {
public:
    RealtimeBacklog(qint64 perOwner, qint64 total) : m_perOwner(perOwner), m_total(total) {}

    // Records that `bytes` wait unsent on `session`'s socket, counted against `owner`. Returns the
    // session to drop to come back within the limits, or nullptr.
    RealtimeSession* note(RealtimeSession* session, const QString& owner, qint64 bytes);
    void forget(RealtimeSession* session);

private:
    struct Entry {
        QString owner;
        qint64 bytes = 0;
    };

    // Of `owner`'s sockets, or of all when `owner` is null.
    RealtimeSession* furthestBehind(const QString* owner) const;

    const qint64 m_perOwner;
    const qint64 m_total;
    std::unordered_map<RealtimeSession*, Entry> m_entries;
    QHash<QString, qint64> m_byOwner;
    qint64 m_sum = 0;
};

}  // namespace zelmo::gateway
