/*
 * Keeps two figures for each kind, the shortest time of its current period and that of the period
 * before, in one map under one mutex. note() folds a new time in and rolls the period over when it
 * has run out. least() changes nothing, so it works out from the entry's age which of the two
 * figures still count.
 */
#include "http/kind_costs.h"

#include <algorithm>

namespace zelmo::gateway {
namespace {

constexpr qint64 kPeriodUs = std::chrono::microseconds(KindCosts::kPeriod).count();
constexpr qint64 kForgottenAfterUs = std::chrono::microseconds(KindCosts::kForgottenAfter).count();

}  // namespace

void KindCosts::note(const QString& kind, std::chrono::microseconds took) {
    const qint64 now = nowUs();
    QMutexLocker lock(&m_mutex);
    // Once a period, kinds not asked lately are forgotten: each is looked at once a period at most.
    if (now - m_lastSweepUs >= kPeriodUs) {
        m_lastSweepUs = now;
        m_costs.removeIf([now](const auto& entry) { return now - entry.value().lastUs >= kForgottenAfterUs; });
    }
    const auto known = m_costs.find(kind);
    // An expired kind can outlive a sweep, as sweeps are a period apart; it starts afresh here, so
    // its old figures never mix with new ones.
    if (known == m_costs.end() || now - known->lastUs >= kForgottenAfterUs) {
        m_costs.insert(kind, Cost{.leastUs = took.count(), .periodStartUs = now, .lastUs = now});
        return;
    }
    Cost& cost = *known;
    const qint64 age = now - cost.periodStartUs;
    if (age >= kPeriodUs) {
        // The period just ended counts beside the new one only if the two follow each other.
        cost.earlierLeastUs = age < 2 * kPeriodUs ? cost.leastUs : -1;
        cost.leastUs = took.count();
        // Periods keep to the grid of the first request: started at 0 s and next asked at 27 s,
        // the new one starts at 20 s.
        cost.periodStartUs = now - age % kPeriodUs;
    } else {
        cost.leastUs = std::min(cost.leastUs, qint64(took.count()));
    }
    cost.lastUs = now;
}

std::optional<std::chrono::microseconds> KindCosts::least(const QString& kind) {
    const qint64 now = nowUs();
    QMutexLocker lock(&m_mutex);
    const auto known = m_costs.constFind(kind);
    if (known == m_costs.constEnd() || now - known->lastUs >= kForgottenAfterUs) {
        return std::nullopt;
    }
    const qint64 age = now - known->periodStartUs;
    qint64 least = known->leastUs;
    // At an age of 12 s the current period is itself the one before, so the earlier figure no
    // longer counts.
    if (age < kPeriodUs && known->earlierLeastUs >= 0) {
        least = std::min(least, known->earlierLeastUs);
    }
    return std::chrono::microseconds(least);
}

qsizetype KindCosts::kinds() {
    QMutexLocker lock(&m_mutex);
    return m_costs.size();
}

}  // namespace zelmo::gateway
