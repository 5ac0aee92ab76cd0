#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace zelmo::testing {

// Pumps the Qt event loop until `done` holds or `timeoutMs` passes; returns whether `done` held.
// For tests that talk to real sockets or servers; timer-driven logic uses ManualClock instead.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

}  // namespace zelmo::testing
