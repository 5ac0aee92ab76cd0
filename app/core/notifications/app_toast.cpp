/*
 * Reports outcomes to the user by turning them into toasts of a given kind. Each message goes
 * through the private show, which looks up the window's ToastHost from the context widget and
 * hands the toast over. Errors are first reduced to user text by AppFailure::from, and an
 * exception_ptr is unpacked so that it can take the same route as a caught exception.
 */
#include "core/notifications/app_toast.h"

#include "core/errors/app_failure.h"
#include "core/notifications/toast_host.h"
#include "core/utils/async/owner_gone.h"

namespace zelmo {

void AppToast::success(const QWidget* context, const QString& message) { show(context, ToastKind::success, message); }

void AppToast::success(const QWidget* context, const QString& message, const ToastAction& action) {
    show(context, ToastKind::success, message, action);
}

void AppToast::warning(const QWidget* context, const QString& message) { show(context, ToastKind::warning, message); }

void AppToast::info(const QWidget* context, const QString& message) { show(context, ToastKind::info, message); }

void AppToast::error(const QWidget* context, const std::exception& error) {
    // Work that stopped because the object awaiting it went did not fail: there is nothing to tell.
    if (dynamic_cast<const OwnerGone*>(&error)) {
        return;
    }
    show(context, ToastKind::error, AppFailure::from(error).message());
}

void AppToast::error(const QWidget* context, std::exception_ptr error) {
    // Rethrowing a null exception_ptr is undefined behaviour, so this case is answered before the
    // try block.
    if (!error) {
        show(context, ToastKind::error, AppFailure::from(error).message());
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        // Going through the typed overload keeps OwnerGone silent here too.
        AppToast::error(context, thrown);
    } catch (...) {
        // Reached by thrown values that do not derive from std::exception, such as an int.
        show(context, ToastKind::error, AppFailure::from(std::current_exception()).message());
    }
}

void AppToast::show(const QWidget* context, ToastKind kind, const QString& message, const ToastAction& action) {
    // A null context finds no host, so the message is dropped without a sign.
    if (ToastHost* host = ToastHost::of(context)) {
        host->show(kind, message, action, context);
    }
}

}  // namespace zelmo
