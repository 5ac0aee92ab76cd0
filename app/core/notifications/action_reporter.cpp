#include "core/notifications/action_reporter.h"

#include "core/errors/app_failure.h"
#include "core/notifications/app_toast.h"
#include "core/notifications/toast_host.h"
#include "core/utils/async/owner_gone.h"

#include <QLoggingCategory>

namespace zelmo {
namespace {

Q_LOGGING_CATEGORY(lcActions, "zelmo.actions")

bool isOwnerGone(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OwnerGone&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

ActionReporter::ActionReporter(const QWidget* page) : m_page(page), m_host(ToastHost::of(page)) {}

void ActionReporter::failed(const std::exception_ptr& error, const QString& what) const {
    if (!error || isOwnerGone(error)) {
        return;  // stopped on purpose with its page, not failed
    }
    const AppFailure failure = AppFailure::from(error);
    if (m_page) {
        AppToast::error(m_page, failure);
        return;
    }
    qCWarning(lcActions).noquote() << what + QStringLiteral(": ") + failure.toString();
    if (m_host) {
        m_host->show(ToastKind::error, failure.message());
    }
}

void ActionReporter::succeeded(const QString& message) const {
    if (m_page) {
        AppToast::success(m_page, message);
    } else if (m_host) {
        m_host->show(ToastKind::success, message);
    }
}

QCoro::Task<bool> ActionReporter::run(const QWidget* page, QCoro::Task<> operation, QString what) {
    const ActionReporter reporter(page);
    std::exception_ptr failure;
    try {
        co_await std::move(operation);
    } catch (...) {
        failure = std::current_exception();
    }
    reporter.failed(failure, what);
    co_return !failure;
}

}  // namespace zelmo
