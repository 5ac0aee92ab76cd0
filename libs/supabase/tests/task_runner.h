/*
 * Lets an ordinary test body run a QCoro task as if it were a blocking call. await() starts a
 * wrapper coroutine, pumps the event loop until the wrapper sets its done flag, then returns the
 * value or rethrows the exception.
 */
#pragma once

#include "testing/event_loop.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

namespace zelmo::supabase::test {

namespace detail {

// Writes through pointers to await()'s locals. Exceptions are caught and stored so that done is
// set on failure too; otherwise await() would wait for its full timeout.
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done) {
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline QCoro::Task<> captureVoid(QCoro::Task<> task, std::exception_ptr* error, bool* done) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

}  // namespace detail

// Runs a task to completion on the event loop and returns its value or rethrows its exception.
template <typename T>
T await(QCoro::Task<T> task, int timeoutMs = 20000) {
    // Optional, so that T needs no default constructor.
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    detail::capture(std::move(task), &result, &error, &done);
    if (!zelmo::testing::pumpUntil([&] { return done; }, timeoutMs)) {
        throw std::runtime_error("task did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
    // Reached only when done is set without an error, which means the value is present.
    return std::move(*result);
}

inline void await(QCoro::Task<> task, int timeoutMs = 20000) {
    std::exception_ptr error;
    bool done = false;
    detail::captureVoid(std::move(task), &error, &done);
    if (!zelmo::testing::pumpUntil([&] { return done; }, timeoutMs)) {
        throw std::runtime_error("task did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

}  // namespace zelmo::supabase::test
