/*
 * Keeps three tables of recent wrong passwords and decides from them whether another password may
 * be checked. A caller asks allows() first, then reports the result through failed() or
 * succeeded(). Locks are not stored: lockedUntil() derives them from a count and the time of its
 * last failure. The public methods take m_mutex and the private ones expect it held, so calling
 * one public method from another would deadlock.
 */
#include "auth/sign_in_throttle.h"

#include <algorithm>

namespace zelmo::gateway {
namespace {

qint64 msOf(std::chrono::milliseconds duration) {
    return duration.count();
}

}  // namespace

QDateTime SignInThrottle::lockedUntil(const Streak& streak, const Rule& rule) {
    // The failure that reaches freeFailures already locks. With 5 free, the 5th failure gives past
    // = 0 and 1 s, the 6th 2 s, the 14th 512 s; the 15th would give 1024 s and is capped at 900 s.
    // From 30 on the shift is skipped, so it cannot overflow.
    const int past = streak.failures - rule.freeFailures;
    if (past < 0) {
        return streak.last;
    }
    const qint64 longest = msOf(rule.longestLock);
    return streak.last.addMSecs(past >= 30 ? longest : std::min(longest, msOf(kFirstLock) << past));
}

QDateTime SignInThrottle::spent(const Streak& streak, const Rule& rule) {
    return std::max(lockedUntil(streak, rule), streak.last.addMSecs(msOf(rule.forgetOneEvery) * streak.failures));
}

void SignInThrottle::count(Streak& streak, const Rule& rule, const QDateTime& now) {
    if (streak.failures > 0) {
        // Only whole intervals are forgotten: 4 failures and 12 minutes at one per 5 minutes leave
        // 2, and the new one makes 3.
        const qint64 forgotten = streak.last.msecsTo(now) / msOf(rule.forgetOneEvery);
        streak.failures = int(std::max<qint64>(0, streak.failures - forgotten));
    }
    ++streak.failures;
    streak.last = now;
}

bool SignInThrottle::locked(const QHash<QString, Streak>& streaks, const QString& key, const Rule& rule) const {
    const auto streak = streaks.constFind(key);
    return streak != streaks.constEnd() && lockedUntil(*streak, rule) > m_clock.now();
}

bool SignInThrottle::known(const QString& account, const QString& address) const {
    const QDateTime since = m_clock.now().addMSecs(-msOf(kKnownFor));
    const auto addresses = m_known.constFind(account);
    return addresses != m_known.constEnd() && std::any_of(addresses->begin(), addresses->end(), [&](const Known& known) {
               return known.address == address && known.at > since;
           });
}

bool SignInThrottle::allows(const QString& account, const QString& address) {
    QMutexLocker lock(&m_mutex);
    sweep();
    // This lock holds even for a known address; only the two wider counts are waived there.
    if (locked(m_pairs, pairKey(account, address), kAccountFromAddress)) {
        return false;
    }
    return known(account, address) || (!locked(m_accounts, account, kAccount) && !locked(m_addresses, address, kAddress));
}

bool SignInThrottle::signedInFrom(const QString& account, const QString& address) const {
    QMutexLocker lock(&m_mutex);
    return known(account, address);
}

void SignInThrottle::failed(const QString& account, const QString& address) {
    const QDateTime now = m_clock.now();
    QMutexLocker lock(&m_mutex);
    count(m_pairs[pairKey(account, address)], kAccountFromAddress, now);
    count(m_accounts[account], kAccount, now);
    count(m_addresses[address], kAddress, now);
}

void SignInThrottle::succeeded(const QString& account, const QString& address) {
    const QDateTime now = m_clock.now();
    QMutexLocker lock(&m_mutex);
    // The account's and the address's own counts stay, so signing in to one account does not wipe
    // the failures an address made on others.
    m_pairs.remove(pairKey(account, address));
    QList<Known>& addresses = m_known[account];
    // Removing before prepending keeps each address once and the latest first, so the resize drops
    // the oldest.
    addresses.removeIf([&](const Known& known) { return known.address == address; });
    addresses.prepend(Known{address, now});
    if (addresses.size() > kKnownAddressesPerAccount) {
        addresses.resize(kKnownAddressesPerAccount);
    }
}

// Each entry is looked at once every kSweepEvery at most.
void SignInThrottle::sweep() {
    const QDateTime now = m_clock.now();
    if (!m_lastSweep.isNull() && m_lastSweep.addMSecs(msOf(kSweepEvery)) > now) {
        return;
    }
    m_lastSweep = now;
    const auto forget = [&](QHash<QString, Streak>& streaks, const Rule& rule) {
        // A spent count can go because a missing entry counts from zero just the same.
        streaks.removeIf([&](const auto& entry) { return spent(entry.value(), rule) <= now; });
    };
    forget(m_pairs, kAccountFromAddress);
    forget(m_accounts, kAccount);
    forget(m_addresses, kAddress);
    const QDateTime knownSince = now.addMSecs(-msOf(kKnownFor));
    for (auto it = m_known.begin(); it != m_known.end();) {
        it->removeIf([&](const Known& known) { return known.at <= knownSince; });
        it = it->isEmpty() ? m_known.erase(it) : std::next(it);
    }
}

qsizetype SignInThrottle::remembered() const {
    QMutexLocker lock(&m_mutex);
    qsizetype known = 0;
    for (const QList<Known>& addresses : m_known) {
        known += addresses.size();
    }
    return m_pairs.size() + m_accounts.size() + m_addresses.size() + known;
}

}  // namespace zelmo::gateway
