#include "plugins/gst_runtime.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <gst/gst.h>

#include <utility>
#include <vector>

namespace zelmo::plugins {
namespace {

// UI thread only.
struct State {
    bool begun = false;
    bool ready = false;
    std::vector<std::coroutine_handle<>> waiting;
};

State& state() {
    static State instance;
    return instance;
}

// Without an event loop to report back to, the caller waits here.
void initialiseHere() {
    gst_init(nullptr, nullptr);
    state().ready = true;
}

}  // namespace

bool GstRuntime::isReady() { return state().ready; }

void GstRuntime::begin() {
    State& s = state();
    if (std::exchange(s.begun, true)) {
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        initialiseHere();
        return;
    }
    // The worker reports to a child of the application: the application's end waits for the
    // thread pool before it deletes its children, so the report always finds its receiver.
    auto* mailbox = new QObject(application);
    QThreadPool::globalInstance()->start([mailbox] {
        gst_init(nullptr, nullptr);
        QMetaObject::invokeMethod(mailbox, [mailbox] {
            finish();
            mailbox->deleteLater();
        }, Qt::QueuedConnection);
    });
}

void GstRuntime::finish() {
    State& s = state();
    // A resumed call may start another that waits in turn: it queues behind the ones still waiting.
    while (!s.waiting.empty()) {
        for (const std::coroutine_handle<> waiter : std::exchange(s.waiting, {})) {
            waiter.resume();
        }
    }
    s.ready = true;
}

bool GstRuntime::Awaiter::await_ready() const noexcept {
    if (!state().ready && !QCoreApplication::instance()) {
        initialiseHere();
    }
    return state().ready;
}

void GstRuntime::Awaiter::await_suspend(std::coroutine_handle<> waiter) {
    state().waiting.push_back(waiter);
    begin();
}

}  // namespace zelmo::plugins
