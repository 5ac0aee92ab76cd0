#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

namespace zelmo::testing {

// Pumps the Qt event loop until `done` holds or `timeoutMs` passes; returns whether `done` held.
// For tests that talk to real sockets or servers; timer-driven logic uses ManualClock instead.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    // Wakes the wait below at least every 10 ms, so the deadline is noticed.
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Sleeps until something happens, then handles whatever else is pending before `done` is
        // asked again. The timed overload alone never sleeps (it ignores WaitForMoreEvents), so a
        // wait would keep a core busy.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

}  // namespace zelmo::testing
