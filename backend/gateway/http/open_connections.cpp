#include "http/open_connections.h"

#include "http/connection_guard.h"

#include <sys/resource.h>

#include <algorithm>

namespace zelmo::gateway {
namespace {

int belowDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 16384;
    }
    const auto room = qint64(limit.rlim_cur) - OpenConnections::kSpareDescriptors;
    return int(std::clamp<qint64>(room, OpenConnections::kLeast, std::numeric_limits<int>::max()));
}

}  // namespace

OpenConnections::OpenConnections(int cap) : m_cap(cap > 0 ? cap : belowDescriptorLimit()) {}

bool OpenConnections::take() {
    QMutexLocker lock(&m_mutex);
    if (m_count >= m_cap) {
        const auto oldest = std::min_element(m_idleSince.begin(), m_idleSince.end());
        if (oldest == m_idleSince.end() || *oldest == kBusy) {
            return false;
        }
        // Chosen once: it counts as busy until it is gone. Its destruction waits for this lock, and
        // takes the queued call with it.
        *oldest = kBusy;
        ConnectionGuard* shed = oldest.key();
        QMetaObject::invokeMethod(shed, [shed] { shed->shed(); }, Qt::QueuedConnection);
    }
    ++m_count;
    return true;
}

void OpenConnections::give() {
    QMutexLocker lock(&m_mutex);
    --m_count;
}

int OpenConnections::count() const {
    QMutexLocker lock(&m_mutex);
    return m_count;
}

void OpenConnections::enrol(ConnectionGuard* guard, qint64 idleSinceMs) {
    QMutexLocker lock(&m_mutex);
    m_idleSince.insert(guard, idleSinceMs);
}

void OpenConnections::leave(ConnectionGuard* guard) {
    QMutexLocker lock(&m_mutex);
    m_idleSince.remove(guard);
}

void OpenConnections::markIdle(ConnectionGuard* guard, qint64 sinceMs) {
    QMutexLocker lock(&m_mutex);
    if (const auto entry = m_idleSince.find(guard); entry != m_idleSince.end()) {
        *entry = sinceMs;
    }
}

}  // namespace zelmo::gateway
