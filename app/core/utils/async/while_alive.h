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

// The awaiter behind whileAlive(): the awaited task runs to its end whatever happens to the owner, and
// the awaiting coroutine is resumed when it ends, with its result while the owner lives, and with
// OwnerGone thrown at the await once the owner has gone. Its handlers let OwnerGone pass (see below),
// so it ends where it stands: its task completes with OwnerGone, whatever awaits it goes on (a
// whileAlive of the same owner ends the same way, up the whole chain), and its frame is released.
template <typename T>
class WhileAlive {
public:
    WhileAlive(const QObject* owner, QCoro::Task<T>&& task) : m_owner(owner), m_task(std::move(task)) {}
    WhileAlive(WhileAlive&&) noexcept = default;
    WhileAlive& operator=(WhileAlive&&) = delete;

    bool await_ready() const noexcept { return m_task.isReady(); }
    void await_suspend(std::coroutine_handle<> caller) { m_task.operator co_await().await_suspend(caller); }

    T await_resume() {
        if (!m_owner) {
            throw OwnerGone();
        }
        return m_task.operator co_await().await_resume();
    }

private:
    QPointer<const QObject> m_owner;
    QCoro::Task<T> m_task;
};

}  // namespace detail

// Awaits `task` on behalf of `owner` (a page, dialog or widget): the awaiting coroutine goes on past
// the await only while the owner still lives, so the code after it may use the owner's members freely.
// The task itself runs to its end either way, so work that must be done even when the owner has gone
// belongs in the task (an application-layer operation). Once the owner has gone the await throws
// OwnerGone: a handler that could catch it (`catch (...)`, `catch (const std::exception&)`) is preceded
// by one that lets it pass, so that no line of the gone owner's code runs:
//   try {
//       const bool saved = co_await whileAlive(this, repository->save(row));
//       ...
//   } catch (const OwnerGone&) {
//       throw;
//   } catch (...) {
//       AppToast::error(this, std::current_exception());
//   }
// A task that takes a lambda is made first and awaited by name (see the await guard check).
template <typename T>
detail::WhileAlive<T> whileAlive(const QObject* owner, QCoro::Task<T>&& task) {
    return detail::WhileAlive<T>(owner, std::move(task));
}

// `task`, then `next` once the task has succeeded (given its result when it takes one): for work that must
// be done even when whoever awaits the task has gone, such as re-reading what the task wrote.
//   QCoro::Task<> removing = followedBy(repository->remove(id), [&container, id] { container.invalidate(rows(id)); });
//   co_await whileAlive(this, std::move(removing));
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
