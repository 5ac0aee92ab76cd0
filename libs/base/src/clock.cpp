/*
 * Runs callbacks on real time: the system clock hands out timers that wrap a QTimer, so they fire
 * only while the creating thread runs a Qt event loop. Sleeping is built on the same timers,
 * through an awaiter that resumes the coroutine from a one-shot callback.
 */
#include "base/clock.h"

#include <QTimer>

namespace zelmo {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback) {
        m_timer.setSingleShot(!repeating);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [cb = std::move(callback)] { cb(); });
        m_timer.start(interval);
    }
    void cancel() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::unique_ptr<Timer> start(std::chrono::milliseconds interval, bool repeating,
                                 std::function<void()> callback) override {
        return std::make_unique<QtTimer>(interval, repeating, std::move(callback));
    }
};

struct SleepAwaiter {
    Clock& clock;
    std::chrono::milliseconds delay;
    // Kept in the awaiter, which lives in the suspended coroutine's frame: destroying that
    // coroutine cancels the wake-up, so a dead handle is not resumed.
    std::unique_ptr<Timer> timer;

    // A zero or negative delay continues at once, with no timer made.
    bool await_ready() const noexcept { return delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> handle) {
        timer = clock.singleShot(delay, [handle] { handle.resume(); });
    }
    void await_resume() noexcept {}
};

}  // namespace

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay) {
    co_await SleepAwaiter{*this, delay, nullptr};
}

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

}  // namespace zelmo
