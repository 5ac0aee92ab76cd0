#include "auth/sign_in_throttle.h"

#include <algorithm>

namespace zelmo::gateway {
namespace {

qint64 ms(std::chrono::milliseconds duration) {
    return duration.count();
}

}  // namespace

QDateTime SignInThrottle::lockedUntil(const Streak& streak, const Rule& rule) {
    const int past = streak.failures - rule.freeFailures;
    if (past < 0) {
        return streak.last;
    }
    const qint64 longest = ms(rule.longestLock);
    const qint64 lock = past >= 30 ? longest : std::min(longest, ms(kFirstLock) << past);
    return streak.last.addMSecs(lock);
}

bool SignInThrottle::locked(const QHash<QString, Streak>& streaks, const QString& key, const Rule& rule) const {
    const auto streak = streaks.constFind(key);
    return streak != streaks.constEnd() && lockedUntil(*streak, rule) > m_clock.now();
}

bool SignInThrottle::known(const QString& account, const QString& address) const {
    const QDateTime since = m_clock.now().addMSecs(-ms(kKnownFor));
    const QList<Known> addresses = m_known.value(account);
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const Known& known) { return known.address == address && known.at > since; });
}

bool SignInThrottle::allows(const QString& account, const QString& address) {
    QMutexLocker lock(&m_mutex);
    sweep();
    if (locked(m_pairs, pairKey(account, address), kAccountFromAddress)) {
        return false;
    }
    return known(account, address) || (!locked(m_accounts, account, kAccount) && !locked(m_addresses, address, kAddress));
}

void SignInThrottle::failed(const QString& account, const QString& address) {
    const QDateTime now = m_clock.now();
    QMutexLocker lock(&m_mutex);
    for (Streak* streak : {&m_pairs[pairKey(account, address)], &m_accounts[account], &m_addresses[address]}) {
        ++streak->failures;
        streak->last = now;
    }
}

void SignInThrottle::succeeded(const QString& account, const QString& address) {
    const QDateTime now = m_clock.now();
    QMutexLocker lock(&m_mutex);
    m_pairs.remove(pairKey(account, address));
    QList<Known>& addresses = m_known[account];
    addresses.removeIf([&](const Known& known) { return known.address == address; });
    addresses.prepend(Known{address, now});
    if (addresses.size() > kKnownAddressesPerAccount) {
        addresses.resize(kKnownAddressesPerAccount);
    }
}

void SignInThrottle::sweep() {
    const QDateTime now = m_clock.now();
    if (!m_lastSweep.isNull() && m_lastSweep.addMSecs(ms(kForgetAfter)) > now) {
        return;
    }
    m_lastSweep = now;
    const QDateTime forgetBefore = now.addMSecs(-ms(kForgetAfter));
    const auto forget = [&](QHash<QString, Streak>& streaks, const Rule& rule) {
        streaks.removeIf([&](const auto& entry) { return lockedUntil(entry.value(), rule) < forgetBefore; });
    };
    forget(m_pairs, kAccountFromAddress);
    forget(m_accounts, kAccount);
    forget(m_addresses, kAddress);
    const QDateTime knownSince = now.addMSecs(-ms(kKnownFor));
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
