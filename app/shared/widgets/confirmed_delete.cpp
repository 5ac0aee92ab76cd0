/*
 * Runs a delete as one coroutine: confirm, await the removal, then report the outcome in a toast
 * on the page.
 */
#include "shared/widgets/confirmed_delete.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "shared/widgets/shell/confirm_dialog.h"

#include <exception>
#include <utility>

namespace zelmo {

QCoro::Task<> ConfirmedDelete::run(QWidget* page, QString title, QString message,
                                   std::function<QCoro::Task<>()> remove, QString done) {
    QCoro::Task<bool> asking = ConfirmDialog::confirm(std::move(title), std::move(message), QStringLiteral("Delete"), page);
    const bool confirmed = co_await whileAlive(page, std::move(asking));
    if (!confirmed) {
        co_return;
    }
    try {
        // Called inside the try, so what remove throws directly ends in the error toast too.
        QCoro::Task<> deleting = remove();
        co_await whileAlive(page, std::move(deleting));
    } catch (const OwnerGone&) {
        // OwnerGone must not reach the catch-all below, whose toast needs a living page.
        throw;
    } catch (...) {
        AppToast::error(page, std::current_exception());
        co_return;
    }
    AppToast::success(page, done);
}

}  // namespace zelmo
