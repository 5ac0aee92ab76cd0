/*
 * Reports the outcome of an action that may outlast its page. The constructor notes the page, its
 * toast host and the host's audience number; later calls check whether the page still exists and
 * whether host() still finds the same audience. Failures and refusals of a vanished page are
 * logged in either case, but a toast appears only if that audience is unchanged.
 */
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
        // The caller must rule out a null pointer first, as rethrowing one is undefined.
        std::rethrow_exception(error);
    } catch (const OwnerGone&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// m_audience is read through m_host, so m_host must stay declared before it.
ActionReporter::ActionReporter(const QWidget* page)
    : m_page(page), m_host(ToastHost::of(page)), m_audience(m_host ? m_host->audience() : 0) {}

ToastHost* ActionReporter::host() const {
    // An action started at audience 3 gets null once the host is at 4, or once the host is
    // destroyed.
    return m_host && m_host->audience() == m_audience ? m_host.data() : nullptr;
}

bool ActionReporter::reportIfPageGone(const std::exception_ptr& error, const QString& what) const {
    // A page that is still there shows the failure itself; work stopped with its page did not fail.
    if (m_page || !error || isOwnerGone(error)) {
        return false;
    }
    const AppFailure failure = AppFailure::from(error);
    ToastHost* const toasts = host();
    qCWarning(lcActions).noquote() << what + QStringLiteral(": ") + failure.toString() +
                                          (toasts ? QString() : QStringLiteral(" (after its session ended)"));
    if (toasts) {
        toasts->show(ToastKind::error, failure.message());
    }
    return true;
}

bool ActionReporter::reportRefusalIfPageGone(const QString& message, const QString& what) const {
    if (m_page) {
        return false;
    }
    ToastHost* const toasts = host();
    qCWarning(lcActions).noquote() << what + QStringLiteral(": ") + message +
                                          (toasts ? QString() : QStringLiteral(" (after its session ended)"));
    if (toasts) {
        toasts->show(ToastKind::warning, message);
    }
    return true;
}

void ActionReporter::succeeded(const QString& message) const {
    // Only a changed audience stops here. If no host exists, a living page still gets its toast
    // below.
    if (m_host && !host()) {
        return;  // the user it would tell has signed out
    }
    if (m_page) {
        AppToast::success(m_page, message);
    } else if (ToastHost* const toasts = host()) {
        toasts->show(ToastKind::success, message);
    }
}

void ActionReporter::succeededIfPageGone(const QString& message) const {
    if (!m_page) {
        succeeded(message);
    }
}

}  // namespace zelmo
