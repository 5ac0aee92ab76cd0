#pragma once

#include "core/errors/app_failure.h"

#include <QCoroTask>

#include <exception>
#include <type_traits>
#include <utility>

namespace zelmo {

// Runs `body`, a coroutine lambda holding a repository call, and rethrows whatever it throws as
// AppFailure::from(error), so that callers of a repository meet one error type. The lambda lives in this
// frame until its coroutine is over, so its captures (copies of the call's arguments) stay valid.
//   QCoro::Task<Lead> LeadRepository::lead(QString id) const {
//       return asAppFailure([this, id]() -> QCoro::Task<Lead> { ... co_return Lead::fromMap(row); });
//   }
template <typename Body>
std::invoke_result_t<Body&> asAppFailure(Body body) {
    try {
        std::invoke_result_t<Body&> running = body();
        co_return co_await std::move(running);
    } catch (...) {
        throw AppFailure::from(std::current_exception());
    }
}

// `task`, whatever it throws rethrown as AppFailure::from(error): for one step of a longer call.
template <typename T>
QCoro::Task<T> asAppFailure(QCoro::Task<T> task) {
    return asAppFailure([task = std::move(task)]() mutable { return std::move(task); });
}

// `read()`, a synchronous read of a reply, whatever it throws rethrown as AppFailure::from(error) (a
// wrongly typed row gives the generic text).
template <typename Read>
auto readAsAppFailure(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (...) {
        throw AppFailure::from(std::current_exception());
    }
}

}  // namespace zelmo
