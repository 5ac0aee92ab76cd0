/*
 * Counts connections against the cap and, once it is reached, picks an idle one to close for the
 * newcomer. take() and give() move the count, while enrol(), markIdle(), markUsedByUser() and
 * leave() keep each guard's entry in step with the idle orders and the crowd set that
 * victimLocked() chooses from. One mutex covers all of it, and the helpers ending in Locked expect
 * it to be held. A victim is closed by a queued call, so the count can stand above the cap until
 * give() follows.
 */
#include "http/open_connections.h"

#include "http/connection_guard.h"

#include <sys/resource.h>

#include <algorithm>

namespace zelmo::gateway {
namespace {

// A limit of 4096 leaves 2048 and one of 1024 is lifted to kLeast; an unlimited or unreadable
// limit gives the fixed number.
int belowDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 16384;
    }
    const auto room = qint64(limit.rlim_cur) - OpenConnections::kSpareDescriptors;
    return int(std::clamp<qint64>(room, OpenConnections::kLeast, std::numeric_limits<int>::max()));
}

// Each connection closed costs its address 1000 / 8 = 125 ms of paid time.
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
    // An address new to the map starts 32 * 125 = 4000 ms in the past, so it can close 32 at once
    // before its paid time reaches now; after that it must wait 125 ms for each.
    paidUntil = std::max(paidUntil, now - kMakeRoomBurst * kRoomCostMs) + kRoomCostMs;
    // Addresses that have not made room for a while are forgotten, so the map stays small.
    if (m_roomPaidUntilMs.size() > 4 * kCrowd) {
        // Dropping these loses nothing: the max() above would lift so old a time to the same
        // starting point.
        m_roomPaidUntilMs.removeIf([now](const auto& entry) { return entry.value() < now - kMakeRoomBurst * kRoomCostMs; });
    }
}

ConnectionGuard* OpenConnections::victimLocked() const {
    // The largest crowd with an idle connection gives its newest; a crowd's all busy leaves it to the next.
    for (auto crowd = m_crowds.crbegin(); crowd != m_crowds.crend(); ++crowd) {
        if (const auto& idle = crowd->second->idleWithoutUser; !idle.empty()) {
            return idle.crbegin()->second;
        }
    }
    // m_idle also lists connections without a user, but it is reached only when there are none of
    // those, so what it yields is a signed-in user's.
    for (const IdleOrder* order : {&m_idleWithoutUser, &m_idle}) {
        if (!order->empty()) {
            return order->cbegin()->second;
        }
    }
    return nullptr;
}

void OpenConnections::listLocked(ConnectionGuard* guard, const Entry& entry) {
    if (entry.idleSinceMs == kBusy) {
        return;
    }
    m_idle.emplace(std::pair(entry.idleSinceMs, entry.order), guard);
    if (!entry.user) {
        m_idleWithoutUser.emplace(std::pair(entry.idleSinceMs, entry.order), guard);
        entry.address->idleWithoutUser.emplace(entry.order, guard);
    }
}

// The keys are rebuilt from the entry, so this must run before idleSinceMs or user changes, or the
// old listings would stay behind.
void OpenConnections::unlistLocked(const Entry& entry) {
    if (entry.idleSinceMs == kBusy) {
        return;
    }
    m_idle.erase(std::pair(entry.idleSinceMs, entry.order));
    if (!entry.user) {
        m_idleWithoutUser.erase(std::pair(entry.idleSinceMs, entry.order));
        entry.address->idleWithoutUser.erase(entry.order);
    }
}

void OpenConnections::countWithoutUserLocked(Address& address, int change) {
    if (address.withoutUser >= kCrowd) {
        // The count is part of the set's key, so the address is taken out under its old count and
        // put back under the new one; going from 64 to 63 it stays out.
        m_crowds.erase(std::pair(address.withoutUser, &address));
    }
    address.withoutUser += change;
    if (address.withoutUser >= kCrowd) {
        m_crowds.emplace(address.withoutUser, &address);
    }
}

bool OpenConnections::take(const QString& address) {
    QMutexLocker lock(&m_mutex);
    if (m_count >= m_cap) {
        // The pace is looked at first: an address refused again and again costs no search.
        ConnectionGuard* shed = mayMakeRoomLocked(address) ? victimLocked() : nullptr;
        if (shed == nullptr) {
            return false;
        }
        // Charged only once a victim is found, so a refusal uses up none of the address's burst.
        chargeRoomLocked(address);
        // Chosen once: it counts as busy until it is gone. Its destruction waits for this lock, and
        // takes the queued call with it.
        Entry& chosen = m_entries[shed];
        unlistLocked(chosen);
        chosen.idleSinceMs = kBusy;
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
    Address& held = m_addresses[address];
    if (held.enrolled++ == 0) {
        held.name = address;
    }
    countWithoutUserLocked(held, +1);
    // The growing order number keeps keys apart when two connections became idle in the same
    // millisecond.
    listLocked(guard, *m_entries.insert(guard, Entry{&held, idleSinceMs, ++m_enrolled, false}));
}

void OpenConnections::leave(ConnectionGuard* guard) {
    QMutexLocker lock(&m_mutex);
    const auto entry = m_entries.find(guard);
    if (entry == m_entries.end()) {
        return;
    }
    unlistLocked(*entry);
    Address& held = *entry->address;
    if (!entry->user) {
        countWithoutUserLocked(held, -1);
    }
    m_entries.erase(entry);
    // When the last connection leaves, withoutUser is down to 0, so m_crowds no longer points at
    // the Address erased here.
    if (--held.enrolled == 0) {
        m_addresses.erase(held.name);
    }
}

void OpenConnections::markIdle(ConnectionGuard* guard, qint64 sinceMs) {
    QMutexLocker lock(&m_mutex);
    // Serves both directions, as listing and unlisting each skip a busy entry; a repeated mark
    // changes nothing.
    if (const auto entry = m_entries.find(guard); entry != m_entries.end() && entry->idleSinceMs != sinceMs) {
        unlistLocked(*entry);
        entry->idleSinceMs = sinceMs;
        listLocked(guard, *entry);
    }
}

void OpenConnections::markUsedByUser(ConnectionGuard* guard) {
    QMutexLocker lock(&m_mutex);
    if (const auto entry = m_entries.find(guard); entry != m_entries.end() && !entry->user) {
        unlistLocked(*entry);
        // Never set back: from here on the connection is listed in m_idle alone and no longer
        // counts towards its address's crowd.
        entry->user = true;
        countWithoutUserLocked(*entry->address, -1);
        listLocked(guard, *entry);
    }
}

}  // namespace zelmo::gateway
