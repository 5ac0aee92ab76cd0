#pragma once

#include "testing/event_loop.h"

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>

namespace zelmo::testing {

namespace detail {

template <class T>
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

inline void finish(const bool& done, const std::exception_ptr& error, int timeoutMs) {
    if (!zelmo::testing::pumpUntil([&] { return done; }, timeoutMs)) {
        throw std::runtime_error("task did not finish in time");
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

}  // namespace detail

// Runs `task` to its end on the event loop and returns its value or rethrows its failure (unlike
// QCoro::waitFor, which never returns from a task that throws).
template <class T>
T await(QCoro::Task<T> task, int timeoutMs = 20000) {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto running = detail::capture(std::move(task), &result, &error, &done);
    detail::finish(done, error, timeoutMs);
    return std::move(*result);
}

inline void await(QCoro::Task<> task, int timeoutMs = 20000) {
    std::exception_ptr error;
    bool done = false;
    auto running = detail::captureVoid(std::move(task), &error, &done);
    detail::finish(done, error, timeoutMs);
}

}  // namespace zelmo::testing
