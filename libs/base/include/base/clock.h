#pragma once

#include "base/timer.h"

#include <QDateTime>
#include <QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace zelmo {

// Every "now" and every timer in the application goes through a Clock, so that tests can drive time
// with a ManualClock instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;

    // Runs `callback` after `interval` (and again every `interval` when `repeating`) until the
    // returned handle is cancelled or destroyed.
    virtual std::unique_ptr<Timer> start(std::chrono::milliseconds interval, bool repeating,
                                         std::function<void()> callback) = 0;

    std::unique_ptr<Timer> singleShot(std::chrono::milliseconds delay, std::function<void()> callback) {
        return start(delay, false, std::move(callback));
    }
    std::unique_ptr<Timer> periodic(std::chrono::milliseconds interval, std::function<void()> callback) {
        return start(interval, true, std::move(callback));
    }

    // Suspends the calling coroutine for `delay`. Destroying the suspended coroutine cancels the wait.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);

    // The process-wide real clock (Qt timers on the current thread's event loop).
    static Clock& system();
};

}  // namespace zelmo
