/*
 * Lets a coroutine co_await a GstPromise and resume on the Qt thread. The promise's change
 * function copies the reply on the answering thread and queues it to the application object, where
 * settle stores it and resumes the waiter. Copies of an awaiter share one State, so a copy kept
 * elsewhere can abandon the wait a coroutine sits in. The promise refers to that State weakly, so
 * a reply that comes after the last copy is gone is dropped.
 */
#include "plugins/gst_promise_awaiter.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zelmo::plugins {

struct GstPromiseAwaiter::State {
    std::unique_ptr<GstPromise, decltype(&gst_promise_unref)> promise{nullptr, &gst_promise_unref};
    std::coroutine_handle<> waiter;
    Outcome outcome;
    bool done = false;

    // Qt thread only.
    void settle(std::shared_ptr<GstStructure> reply) {
        // The first settlement wins: a reply that arrives after abandon, or the reverse, must not
        // resume the coroutine twice.
        if (done) {
            return;
        }
        done = true;
        outcome.reply = std::move(reply);
        // The handle is cleared before the resume, since the resumed coroutine may run to its end
        // and destroy its awaiter.
        if (auto handle = std::exchange(waiter, nullptr)) {
            handle.resume();
        }
    }
};

namespace {

using WeakState = std::weak_ptr<GstPromiseAwaiter::State>;

void postSettle(WeakState weak, std::shared_ptr<GstStructure> reply) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = std::move(weak), reply = std::move(reply)] {
            if (auto state = weak.lock()) {
                state->settle(reply);
            }
        },
        Qt::QueuedConnection);
}

// Runs on whichever thread webrtcbin answers from; the reply belongs to the promise, so it is
// copied before crossing to the Qt thread.
void onPromiseChanged(GstPromise* promise, gpointer data) {
    std::shared_ptr<GstStructure> reply;
    // The promise has already changed when this runs, so the wait returns at once. An interrupted
    // or expired promise leaves the reply null.
    if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
        // An empty reply still counts as an answer.
        const GstStructure* structure = gst_promise_get_reply(promise);
        reply.reset(structure ? gst_structure_copy(structure) : gst_structure_new_empty("reply"), &gst_structure_free);
    }
    postSettle(*static_cast<WeakState*>(data), std::move(reply));
}

}  // namespace

QString GstPromiseAwaiter::Outcome::errorText() const {
    GError* error = nullptr;
    // The getter hands out a copy of the GError, hence the g_error_free below.
    if (!reply || !gst_structure_get(reply.get(), "error", G_TYPE_ERROR, &error, nullptr) || !error) {
        return {};
    }
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text.isEmpty() ? QStringLiteral("failed") : text;
}

GstPromiseAwaiter::GstPromiseAwaiter() : m_state(std::make_shared<State>()) {
    // The promise owns the heap-allocated weak pointer and deletes it through the destroy
    // callback.
    m_state->promise.reset(gst_promise_new_with_change_func(
        &onPromiseChanged, new WeakState(m_state), [](gpointer data) { delete static_cast<WeakState*>(data); }));
}

void GstPromiseAwaiter::abandon() const {
    if (!m_state->done) {
        // Queued like a reply, so the waiter never resumes inside the caller.
        postSettle(m_state, nullptr);
    }
}

GstPromise* GstPromiseAwaiter::promise() const { return m_state->promise.get(); }

GstPromiseAwaiter::Outcome GstPromiseAwaiter::await_resume() const { return m_state->outcome; }

bool GstPromiseAwaiter::settled() const { return m_state->done; }

bool GstPromiseAwaiter::await_ready() const noexcept { return m_state->done; }

void GstPromiseAwaiter::await_suspend(std::coroutine_handle<> waiter) { m_state->waiter = waiter; }

}  // namespace zelmo::plugins
