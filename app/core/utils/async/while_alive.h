#pragma once

#include "core/utils/async/owner_gone.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace zelmo {

namespace detail {

// The awaiter behind whileAlive(): the awaited task runs to its end whatever happens to the owner, but the
// awaiting coroutine goes on only while the owner lives. When the owner is gone by then, the awaiting
// coroutine ends where it stands without running another line: its task completes with OwnerGone, so
// whatever awaits it goes on (a whileAlive of the same owner ends the same way, up the whole chain), and its
// frame is released with the last of its task and its completion.
template <typename T>
class WhileAlive {
public:
    WhileAlive(const QObject* owner, QCoro::Task<T>&& task) : m_owner(owner), m_task(std::move(task)) {}
    // Moved only before it is awaited: once suspended, the caller's frame holds it in place.
    WhileAlive(WhileAlive&&) noexcept = default;
    WhileAlive& operator=(WhileAlive&&) = delete;

    bool await_ready() const noexcept { return false; }

    template <typename Promise>
    void await_suspend(std::coroutine_handle<Promise> caller) {
        // Nothing here may touch this awaiter after relay(): the caller may have run on and freed it.
        relay(this, caller);
    }

    T await_resume() {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if constexpr (!std::is_void_v<T>) {
            return std::move(*m_value);
        }
    }

private:
    template <typename Promise>
    static QCoro::Task<> relay(WhileAlive* awaiter, std::coroutine_handle<Promise> caller) {
        // The awaiter lives in the caller's frame, which stays put while the caller is suspended.
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(awaiter->m_task);
            } else {
                awaiter->m_value.emplace(co_await std::move(awaiter->m_task));
            }
        } catch (...) {
            awaiter->m_error = std::current_exception();
        }
        if (awaiter->m_owner) {
            caller.resume();
        } else {
            abandon(caller);
        }
    }

    // Completes the suspended `caller` with OwnerGone as if it had thrown it at its await: its awaiters go
    // on, and its frame (this awaiter with it) is destroyed now or when its task is dropped, whichever
    // comes last. Nothing may touch the awaiter afterwards.
    template <typename Promise>
    static void abandon(std::coroutine_handle<Promise> caller) {
        static_assert(std::is_base_of_v<QCoro::detail::TaskPromiseBase, Promise>,
                      "whileAlive() is awaited from QCoro tasks only");
        try {
            throw OwnerGone();
        } catch (...) {
            caller.promise().unhandled_exception();
        }
        auto finish = caller.promise().final_suspend();
        finish.await_suspend(caller);
    }

    QPointer<const QObject> m_owner;
    QCoro::Task<T> m_task;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> m_value{};
    std::exception_ptr m_error;
};

}  // namespace detail

// Awaits `task` on behalf of `owner` (a page, dialog or widget): the awaiting coroutine resumes only while
// the owner still lives, so the code after the await may use the owner's members freely. The task itself
// runs to its end either way, so work that must be done even when the owner has gone belongs in the task
// (an application-layer operation). A coroutine whose owner has gone ends with OwnerGone, see above.
//   const bool saved = co_await whileAlive(this, repository->save(row));
//   co_await whileAlive(this, dialogEnd(this));
template <typename T>
detail::WhileAlive<T> whileAlive(const QObject* owner, QCoro::Task<T>&& task) {
    return detail::WhileAlive<T>(owner, std::move(task));
}

// `task`, then `next` once the task has succeeded (given its result when it takes one): for work that must
// be done even when whoever awaits the task has gone, such as re-reading what the task wrote.
//   co_await whileAlive(this, followedBy(repository->remove(id), [&container] { container.invalidate(rows); }));
template <typename T, typename Next>
QCoro::Task<T> followedBy(QCoro::Task<T> task, Next next) {
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
        next();
    } else {
        T value = co_await std::move(task);
        if constexpr (std::is_invocable_v<Next&, const T&>) {
            next(std::as_const(value));
        } else {
            next();
        }
        co_return value;
    }
}

// `task`, then `next` whether the task succeeded or failed (a failure still reaches the awaiter): for work
// that must follow every attempt, such as re-reading a list that a failed write may have changed.
template <typename T, typename Next>
QCoro::Task<T> finishedBy(QCoro::Task<T> task, Next next) {
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            value.emplace(co_await std::move(task));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    next();
    if (failure) {
        std::rethrow_exception(failure);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*value);
    }
}

}  // namespace zelmo
