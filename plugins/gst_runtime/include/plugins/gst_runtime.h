#pragma once

#include <coroutine>

namespace zelmo::plugins {

// GStreamer for the media plug-ins, initialised off the UI thread. Its first initialisation in a new
// user profile builds the plug-in registry, which takes most of a second, and later ones still read
// and check it: neither may hold up the program's first frame or block the UI thread later.
//
// It starts on first use, so a program that has not yet needed media (the sign-in page) carries none
// of it. Everything here is called on the UI thread. Code that uses GStreamer awaits ready() first, or
// checks isReady(); once ready, GStreamer stays initialised for the rest of the process.
class GstRuntime {
public:
    static bool isReady();

    // Resumes on the UI thread once GStreamer is initialised, at once when it already is. Waiters
    // resume in the order they began to wait, before any later caller sees isReady(), so calls
    // that waited keep their order. Begins the initialisation when nothing has yet.
    class Awaiter {
    public:
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}
    };
    static Awaiter ready() { return {}; }

private:
    static void begin();
    static void finish();
};

}  // namespace zelmo::plugins
