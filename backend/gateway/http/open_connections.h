#pragma once

#include <base/clock.h>

#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace zelmo::gateway {

class ConnectionGuard;

// Every open HTTP connection of the process against one cap below the descriptor limit, so that 20
// addresses of a thousand idle connections each cannot take every descriptor. At the cap, an idle
// connection (between requests, nothing left to answer) is closed to make room, and a new connection
// is refused only when none is idle. Which one goes does not favour a flood that reopens what it
// loses: the newest idle connection of an address holding a crowd of connections no signed-in user
// (or the service key) has used goes first, then the connection idle the longest among those no
// signed-in user has used, and a signed-in user's only when nothing else is idle. Each address may make room only so often (a burst, then a
// few a second): past that its new connection is refused instead of closing someone else's.
// Thread-safe: the serving threads share one, and a connection is closed on its own thread.
class OpenConnections {
public:
    // Descriptors left free below the limit by the default cap: the database connections, files being
    // sent, WebSockets' timers and the process's own files need a few hundred; the rest is margin.
    static constexpr int kSpareDescriptors = 2048;
    static constexpr int kLeast = 64;
    // An address holding this many connections that no signed-in user has used is a crowd: people keep
    // a few each and sign in on them, so a crowd's newest go before anyone else's.
    static constexpr int kCrowd = 64;
    // How often one address may have a connection closed to make room for its own: a burst of this
    // many, then this many a second.
    static constexpr int kMakeRoomBurst = 32;
    static constexpr int kMakeRoomPerSecond = 8;

    // `cap` 0: kSpareDescriptors below the process's descriptor limit (at least kLeast).
    OpenConnections(int cap, Clock& clock);

    // Counts a new connection from `address` in, closing an idle one when all places are taken; false
    // (nothing counted) when there is no place and none is idle, or `address` made room too often.
    bool take(const QString& address);
    void give();
    int count() const;
    int cap() const { return m_cap; }

    // A guard is enrolled idle for as long as it lives; it tells when it becomes busy or idle again, and
    // when a signed-in user's (or the service key's) request came on it.
    void enrol(ConnectionGuard* guard, const QString& address, qint64 idleSinceMs);
    void leave(ConnectionGuard* guard);
    void markIdle(ConnectionGuard* guard, qint64 sinceMs);
    void markBusy(ConnectionGuard* guard) { markIdle(guard, kBusy); }
    void markUsedByUser(ConnectionGuard* guard);

private:
    static constexpr qint64 kBusy = std::numeric_limits<qint64>::max();

    // Ordered by when a connection became idle, then by when it was enrolled.
    using IdleOrder = std::map<std::pair<qint64, quint64>, ConnectionGuard*>;

    // One per address holding connections; entries point at it, so choosing what to close compares no text.
    struct Address {
        QString name;
        int enrolled = 0;
        int withoutUser = 0;  // its connections no signed-in user has used
        std::map<quint64, ConnectionGuard*> idleWithoutUser;  // by enrolment, the newest last
    };

    struct Entry {
        Address* address = nullptr;
        qint64 idleSinceMs = 0;
        quint64 order = 0;  // when it was enrolled among the others
        bool user = false;
    };

    // The idle connection to close, or nothing.
    ConnectionGuard* victimLocked() const;
    bool mayMakeRoomLocked(const QString& address) const;
    void chargeRoomLocked(const QString& address);
    // An entry is in the idle orders exactly while it is idle; it leaves them before it changes.
    void listLocked(ConnectionGuard* guard, const Entry& entry);
    void unlistLocked(const Entry& entry);
    void countWithoutUserLocked(Address& address, int change);

    const int m_cap;
    Clock& m_clock;
    mutable QMutex m_mutex;
    int m_count = 0;
    quint64 m_enrolled = 0;
    QHash<ConnectionGuard*, Entry> m_entries;
    std::unordered_map<QString, Address> m_addresses;  // nodes stay put, so entries point at them
    std::set<std::pair<int, Address*>> m_crowds;  // addresses holding kCrowd or more without a user, the largest last
    IdleOrder m_idle;
    IdleOrder m_idleWithoutUser;
    QHash<QString, qint64> m_roomPaidUntilMs;  // by address, as CallerTimeBudget keeps time
};

}  // namespace zelmo::gateway
