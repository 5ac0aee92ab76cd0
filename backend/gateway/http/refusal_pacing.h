#pragma once

#include "http/rate_limiter.h"

#include <base/clock.h>

#include <QMutex>
#include <QString>

#include <chrono>

namespace zelmo::gateway {

// Refusals of one address are answered at once up to a point: past `kFree` within `kWindow`, each
// further one is answered after `kPause`, its connection read no further meanwhile. A client that
// sends what is refused (megabyte query strings, endless headers, huge bodies) in a tight loop then
// costs a refusal a second per connection instead of hundreds, while one refused now and then never
// waits. Thread-safe.
class RefusalPacing {
public:
    static constexpr int kFree = 20;
    static constexpr std::chrono::seconds kWindow{10};
    static constexpr std::chrono::milliseconds kPause{1000};

    explicit RefusalPacing(Clock& clock) : m_recent(clock, kFree, kWindow) {}

    // Counts a refusal of `address` and tells how long its answer waits.
    std::chrono::milliseconds pause(const QString& address) {
        QMutexLocker lock(&m_mutex);
        return m_recent.allow(address) ? std::chrono::milliseconds(0) : kPause;
    }

private:
    QMutex m_mutex;
    RateLimiter m_recent;
};

}  // namespace zelmo::gateway
