#pragma once

#include <QHash>
#include <QMutex>

#include <limits>

namespace zelmo::gateway {

class ConnectionGuard;

// Every open HTTP connection of the process against one cap below the descriptor limit, so that 20
// addresses of a thousand idle connections each cannot take every descriptor: at the cap, the
// connection idle the longest (between requests, nothing left to answer) is closed to make room, and
// a new connection is refused only when none is idle. Thread-safe: the serving threads share one, and
// a connection is closed on its own thread.
class OpenConnections {
public:
    // Descriptors left free below the limit by the default cap: the database connections, files being
    // sent, WebSockets' timers and the process's own files need a few hundred; the rest is margin.
    static constexpr int kSpareDescriptors = 2048;
    static constexpr int kLeast = 64;

    // `cap` 0: kSpareDescriptors below the process's descriptor limit (at least kLeast).
    explicit OpenConnections(int cap);

    // Counts a new connection in, closing the one idle the longest when all places are taken; false
    // (nothing counted) when there is no place and none is idle.
    bool take();
    void give();
    int count() const;
    int cap() const { return m_cap; }

    // A guard is enrolled idle for as long as it lives; it tells when it becomes busy or idle again.
    void enrol(ConnectionGuard* guard, qint64 idleSinceMs);
    void leave(ConnectionGuard* guard);
    void markIdle(ConnectionGuard* guard, qint64 sinceMs);
    void markBusy(ConnectionGuard* guard) { markIdle(guard, kBusy); }

private:
    static constexpr qint64 kBusy = std::numeric_limits<qint64>::max();

    const int m_cap;
    mutable QMutex m_mutex;
    int m_count = 0;
    QHash<ConnectionGuard*, qint64> m_idleSince;
};

}  // namespace zelmo::gateway
