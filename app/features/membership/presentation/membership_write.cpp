/*
 * Awaits a membership change and turns its failure into the text meant for the user. One entry
 * point reports the failure itself and answers with a bool, the other throws it on to its caller.
 */
#include "features/membership/presentation/membership_write.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "features/membership/presentation/membership_display.h"

#include <QWidget>

namespace zelmo {

QCoro::Task<bool> MembershipWrite::run(const QWidget* context, QCoro::Task<> write) {
    // The page's toast while it lives, the window's and the log once it has gone.
    const ActionReporter reporter(context);
    // Kept outside the handler so that reporting happens after the try block.
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::make_exception_ptr(AppFailure(MembershipDisplay::failureText(std::current_exception())));
    }
    // The page may be destroyed during the await, so `context` is touched only once the reporter
    // says it is still there.
    if (failure && !reporter.reportIfPageGone(failure, QStringLiteral("A membership change"))) {
        AppToast::error(context, failure);
    }
    co_return !failure;
}

QCoro::Task<> MembershipWrite::keepingText(QCoro::Task<> write) {
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        throw AppFailure(MembershipDisplay::failureText(failure));
    }
}

}  // namespace zelmo
