#include "features/telnyx_settings/presentation/show_telnyx_balance_dialog.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "features/telnyx_settings/application/telnyx_settings_providers.h"
#include "features/telnyx_settings/presentation/balance_dialog.h"

#include <QPointer>

namespace zelmo {

QCoro::Task<> showTelnyxBalanceDialog(QWidget* context, state::ProviderContainer& container) {
    const std::shared_ptr<TelnyxSettingsRepository> repository = container.read(telnyxSettingsRepositoryProvider);
    TelnyxBalance balance;
    std::vector<BillingEntry> history;
    try {
        // Read through the top bar's balance, which then shows this same reading.
        QCoro::Task<TelnyxBalance> reading = container.notifier(telnyxBalanceProvider).readAgain();
        balance = co_await whileAlive(context, std::move(reading));
        QCoro::Task<std::vector<BillingEntry>> charges = repository->billingHistory();
        history = co_await whileAlive(context, std::move(charges));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(context, std::current_exception());
        co_return;
    }
    // Deleted here once finished, not on close: a dialog deleted on close is gone before the queued
    // "finished" reaches this coroutine, which would then never resume.
    QPointer<BalanceDialog> dialog = new BalanceDialog(container, std::move(balance), std::move(history), context);
    dialog->open();
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    co_await std::move(finishing);
}

}  // namespace zelmo
