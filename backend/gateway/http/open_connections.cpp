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

constexpr qint64 kRoomCostMs = 1000 / OpenConnections::kMakeRoomPerSecond;

}  // namespace

OpenConnections::OpenConnections(int cap, Clock& clock) : m_cap(cap > 0 ? cap : belowDescriptorLimit()), m_clock(clock) {}

bool OpenConnections::mayMakeRoomLocked(const QString& address) const {
    const auto paidUntil = m_roomPaidUntilMs.constFind(address);
    return paidUntil == m_roomPaidUntilMs.constEnd() || *paidUntil + kRoomCostMs <= m_clock.now().toMSecsSinceEpoch();
}

void OpenConnections::chargeRoomLocked(const QString& address) {
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    qint64& paidUntil = m_roomPaidUntilMs[address];
    paidUntil = std::max(paidUntil, now - kMakeRoomBurst * kRoomCostMs) + kRoomCostMs;
    // Addresses that have not made room for a while are forgotten, so the map stays small.
    if (m_roomPaidUntilMs.size() > 4 * kCrowd) {
        m_roomPaidUntilMs.removeIf([now](const auto& entry) { return entry.value() < now - kMakeRoomBurst * kRoomCostMs; });
    }
}

ConnectionGuard* OpenConnections::victimLocked() const {
    const auto crowd = std::max_element(m_withoutUser.constBegin(), m_withoutUser.constEnd());
    const QString crowded = crowd != m_withoutUser.constEnd() && *crowd >= kCrowd ? crowd.key() : QString();
    using Found = QHash<ConnectionGuard*, Entry>::const_iterator;
    const Found none = m_entries.constEnd();
    Found newestOfCrowd = none;
    Found oldestWithoutUser = none;
    Found oldest = none;
    for (Found it = m_entries.constBegin(); it != none; ++it) {
        if (it->idleSinceMs == kBusy) {
            continue;
        }
        if (!it->user && it->address == crowded && (newestOfCrowd == none || it->order > newestOfCrowd->order)) {
            newestOfCrowd = it;
        }
        if (!it->user && (oldestWithoutUser == none || it->idleSinceMs < oldestWithoutUser->idleSinceMs)) {
            oldestWithoutUser = it;
        }
        if (oldest == none || it->idleSinceMs < oldest->idleSinceMs) {
            oldest = it;
        }
    }
    for (const Found chosen : {newestOfCrowd, oldestWithoutUser, oldest}) {
        if (chosen != none) {
            return chosen.key();
        }
    }
    return nullptr;
}

bool OpenConnections::take(const QString& address) {
    QMutexLocker lock(&m_mutex);
    if (m_count >= m_cap) {
        // The pace is looked at first: an address refused again and again costs no search.
        ConnectionGuard* shed = mayMakeRoomLocked(address) ? victimLocked() : nullptr;
        if (shed == nullptr) {
            return false;
        }
        chargeRoomLocked(address);
        // Chosen once: it counts as busy until it is gone. Its destruction waits for this lock, and
        // takes the queued call with it.
        m_entries[shed].idleSinceMs = kBusy;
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

void OpenConnections::enrol(ConnectionGuard* guard, const QString& address, qint64 idleSinceMs) {
    QMutexLocker lock(&m_mutex);
    m_entries.insert(guard, Entry{address, idleSinceMs, ++m_enrolled, false});
    ++m_withoutUser[address];
}

void OpenConnections::leave(ConnectionGuard* guard) {
    QMutexLocker lock(&m_mutex);
    const auto entry = m_entries.find(guard);
    if (entry == m_entries.end()) {
        return;
    }
    if (!entry->user) {
        forgetWithoutUserLocked(entry->address);
    }
    m_entries.erase(entry);
}

void OpenConnections::markIdle(ConnectionGuard* guard, qint64 sinceMs) {
    QMutexLocker lock(&m_mutex);
    if (const auto entry = m_entries.find(guard); entry != m_entries.end()) {
        entry->idleSinceMs = sinceMs;
    }
}

void OpenConnections::markUsedByUser(ConnectionGuard* guard) {
    QMutexLocker lock(&m_mutex);
    if (const auto entry = m_entries.find(guard); entry != m_entries.end() && !entry->user) {
        entry->user = true;
        forgetWithoutUserLocked(entry->address);
    }
}

void OpenConnections::forgetWithoutUserLocked(const QString& address) {
    if (const auto count = m_withoutUser.find(address); count != m_withoutUser.end() && --*count <= 0) {
        m_withoutUser.erase(count);
    }
}

}  // namespace zelmo::gateway
