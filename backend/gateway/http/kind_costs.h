#pragma once

#include <base/clock.h>

#include <QHash>
#include <QMutex>
#include <QString>

#include <chrono>
#include <optional>

namespace zelmo::gateway {

// How long requests of each kind (the same work, whatever its values) lately held a connection at
// least: what the work costs whoever asks for it, which one caller asking it slowly (a huge limit,
// a costly filter) cannot raise for everyone else who asks it quickly. The least of the last two
// periods of kPeriod counts, so a kind that has grown costly for everyone is known as such within two
// periods; a kind not asked for a minute is forgotten. Thread-safe.
class KindCosts {
public:
    static constexpr std::chrono::seconds kPeriod{10};
    static constexpr std::chrono::seconds kForgottenAfter{60};

    explicit KindCosts(Clock& clock) : m_clock(clock) {}

    // Counts `took`, the time a request of `kind` held a connection.
    void note(const QString& kind, std::chrono::microseconds took);
    // The least a request of `kind` lately took; nothing for a kind not asked lately.
    std::optional<std::chrono::microseconds> least(const QString& kind);
    // How many kinds are remembered.
    qsizetype kinds();

private:
    struct Cost {
        qint64 leastUs = 0;          // of the current period
        qint64 earlierLeastUs = -1;  // of the period before it, if it follows it
        qint64 periodStartUs = 0;
        qint64 lastUs = 0;  // when a request of the kind was last counted
    };
    qint64 nowUs() const { return m_clock.now().toMSecsSinceEpoch() * 1000; }

    Clock& m_clock;
    QMutex m_mutex;
    QHash<QString, Cost> m_costs;
    qint64 m_lastSweepUs = 0;
};

}  // namespace zelmo::gateway
