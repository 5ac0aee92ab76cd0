#pragma once

#include <base/clock.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace zelmo::gateway {

// Sliding-window counter per key (e-mail, address): at most `limit` hits within `window`. A key whose
// hits have all left the window is forgotten, so keys tried once each (random e-mails) do not pile up.
class RateLimiter {
public:
    RateLimiter(Clock& clock, int limit, std::chrono::seconds window)
        : m_clock(clock), m_limit(limit), m_window(window) {}

    // Records a hit and tells whether it is still within the limit.
    bool allow(const QString& key) {
        auto& hits = prune(key);
        if (hits.size() >= m_limit) {
            return false;
        }
        hits.append(m_clock.now());
        return true;
    }
    // Tells whether the key is over the limit without recording a hit.
    bool exhausted(const QString& key) { return prune(key).size() >= m_limit; }
    void record(const QString& key) { prune(key).append(m_clock.now()); }
    void reset(const QString& key) { m_hits.remove(key); }
    // How many keys are remembered.
    qsizetype keys() const { return m_hits.size(); }

private:
    QList<QDateTime>& prune(const QString& key) {
        const QDateTime cutoff = m_clock.now().addSecs(-m_window.count());
        // Once per window every key is looked at: each costs one look per window at most.
        if (m_lastSweep.isNull() || m_lastSweep < cutoff) {
            m_lastSweep = m_clock.now();
            m_hits.removeIf([&cutoff](const auto& entry) { return entry.value().isEmpty() || entry.value().last() < cutoff; });
        }
        auto& hits = m_hits[key];
        while (!hits.isEmpty() && hits.first() < cutoff) {
            hits.removeFirst();
        }
        return hits;
    }

    Clock& m_clock;
    int m_limit;
    std::chrono::seconds m_window;
    QHash<QString, QList<QDateTime>> m_hits;
    QDateTime m_lastSweep;
};

}  // namespace zelmo::gateway
