/*
 * Paces each key by a single timestamp, the moment up to which its use is paid for: a charge
 * pushes it ahead, and a wait is how far it lies beyond now plus the burst. Beside it, each
 * account keeps a fading longest use that raises its standing but never its wait. One mutex guards
 * the accounts, and holdBack sleeps without holding it.
 */
#include "http/caller_time_budget.h"

#include <algorithm>
#include <cmath>

namespace zelmo::gateway {

// With 500 ms per second the factor is 2, so 1 s of use takes 2 s to pay off.
CallerTimeBudget::CallerTimeBudget(Clock& clock, Limits limits)
    : m_clock(clock), m_factor(1000.0 / double(std::max<qint64>(limits.perSecond.count(), 1))),
      m_burstUs(limits.burst.count() * 1000), m_lastUseKeptUs(qint64(limits.lastUseKept.count()) * 1000 * 1000) {}

qint64 CallerTimeBudget::nowUs() const {
    return m_clock.now().toMSecsSinceEpoch() * 1000;
}

std::chrono::milliseconds CallerTimeBudget::wait(const QString& key) {
    const qint64 now = nowUs();
    QMutexLocker lock(&m_mutex);
    const qint64 paidUntil = m_accounts.value(key).paidUntilUs;
    // Adding 999 rounds up: 200 µs over the burst waits 1 ms, not 0.
    return std::chrono::milliseconds(std::max<qint64>(0, paidUntil - now - m_burstUs + 999) / 1000);
}

QCoro::Task<std::optional<HttpReply>> CallerTimeBudget::holdBack(QString key, const HttpRequest& request,
                                                                 std::chrono::milliseconds deadline) {
    const std::chrono::milliseconds pause = wait(key);
    if (pause > deadline) {
        // Asked again at once, it would be refused again: one that keeps asking is answered after a pause.
        HttpReply refused = HttpReply::busy();
        refused.refusal = true;
        co_return refused;
    }
    if (pause.count() > 0) {
        co_await m_clock.sleep(pause);
        if (request.clientGone()) {
            co_return HttpReply::empty(499);
        }
    }
    co_return std::nullopt;
}

void CallerTimeBudget::charge(const QString& key, std::chrono::microseconds used) {
    const qint64 now = nowUs();
    QMutexLocker lock(&m_mutex);
    Account& account = m_accounts[key];
    // Starting from now at the earliest means idle time earns no credit beyond the burst.
    account.paidUntilUs = std::max(account.paidUntilUs, now) + qint64(double(used.count()) * m_factor);
    noteUseLocked(account, used.count(), now);
    // Once per burst, keys whose use is paid off are forgotten: each is looked at once a burst at most.
    if (now - m_lastSweepUs >= std::max<qint64>(m_burstUs, 1000000)) {
        m_lastSweepUs = now;
        const qint64 keptSince = now - m_lastUseKeptUs;
        // Removal can invalidate `account`, so nothing may use it from here on.
        m_accounts.removeIf([now, keptSince](const auto& entry) {
            return entry.value().paidUntilUs <= now && entry.value().lastAtUs <= keptSince;
        });
    }
}

void CallerTimeBudget::noteAskedFor(const QString& key, std::chrono::microseconds took) {
    const qint64 now = nowUs();
    QMutexLocker lock(&m_mutex);
    noteUseLocked(m_accounts[key], took.count(), now);
}

void CallerTimeBudget::noteUseLocked(Account& account, qint64 used, qint64 now) const {
    // The old use is faded to `now` before comparing, because resetting lastAtUs restarts its
    // fading.
    account.lastUseUs = std::max(used, fadedUseLocked(account, now));
    account.lastAtUs = now;
}

std::optional<std::chrono::microseconds> CallerTimeBudget::knownStanding(const QString& key) {
    const qint64 now = nowUs();
    QMutexLocker lock(&m_mutex);
    const auto account = m_accounts.constFind(key);
    if (account == m_accounts.constEnd()) {
        return std::nullopt;
    }
    return std::chrono::microseconds(std::max({qint64(0), account->paidUntilUs - now, fadedUseLocked(*account, now)}));
}

qint64 CallerTimeBudget::fadedUseLocked(const Account& account, qint64 now) const {
    const qint64 age = now - account.lastAtUs;
    if (m_lastUseKeptUs <= 0 || age >= m_lastUseKeptUs) {
        return 0;
    }
    // Kept for 60 s, a use of 8 s counts as 4 s after 10 s and 2 s after 20 s.
    return qint64(double(account.lastUseUs) * std::exp2(-6.0 * double(std::max<qint64>(age, 0)) / double(m_lastUseKeptUs)));
}

qsizetype CallerTimeBudget::keys() {
    QMutexLocker lock(&m_mutex);
    return m_accounts.size();
}

}  // namespace zelmo::gateway
