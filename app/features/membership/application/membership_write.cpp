/*
 * Replaces an exception from a membership write with an AppFailure that carries the failure's own
 * text, so the job reports what the backend said.
 */
#include "features/membership/application/membership_write.h"

#include "core/errors/app_failure.h"

#include <utility>

namespace zelmo {

QString MembershipWrite::failureText(std::exception_ptr failure) {
    try {
        // An exception_ptr can't be inspected directly, so it is thrown again and sorted by type.
        // AppFailure is tried first, to give its message() and not a what().
        std::rethrow_exception(std::move(failure));
    } catch (const AppFailure& appFailure) {
        return appFailure.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return AppFailure::from(std::current_exception()).message();
    }
}

QCoro::Task<> MembershipWrite::keepingText(QCoro::Task<> write) {
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    // A write that succeeds leaves the pointer null and the coroutine just ends.
    if (failure) {
        throw AppFailure(failureText(failure));
    }
}

}  // namespace zelmo
