#pragma once

#include <QString>

#include <gst/gst.h>

#include <coroutine>
#include <memory>

namespace zelmo::plugins {

// Awaits the reply of a GstPromise without blocking the Qt thread: the promise's change callback
// (called on a GStreamer thread) copies the reply and resumes the awaiting coroutine from the Qt
// event loop. abandon() ends the wait early with no reply, so a connection that closes never
// leaves a caller waiting for a promise webrtcbin may never answer.
class GstPromiseAwaiter {
public:
    // What the promise settled with; reply is null when it was interrupted, expired or abandoned.
    struct Outcome {
        std::shared_ptr<GstStructure> reply;
        bool replied() const { return reply != nullptr; }
        // The error text webrtcbin put in the reply, empty when there is none.
        QString errorText() const;
    };

    GstPromiseAwaiter();

    // The promise to hand to webrtcbin (the awaiter keeps its own reference).
    GstPromise* promise() const;
    // Ends the wait with no reply; later replies are ignored. Safe to call more than once.
    void abandon() const;
    bool settled() const;

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter);
    Outcome await_resume() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace zelmo::plugins
