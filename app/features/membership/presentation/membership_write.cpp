#include "features/membership/presentation/membership_write.h"

#include "core/errors/app_failure.h"
#include "core/notifications/app_toast.h"
#include "features/membership/presentation/membership_display.h"

#include <QPointer>
#include <QWidget>

namespace zelmo {

QCoro::Task<bool> MembershipWrite::run(const QWidget* context, QCoro::Task<> write) {
    QPointer<const QWidget> self(context);
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        AppToast::error(self, AppFailure(MembershipDisplay::failureText(failure)));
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
