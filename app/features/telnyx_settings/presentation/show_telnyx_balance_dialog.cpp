#include "features/telnyx_settings/presentation/show_telnyx_balance_dialog.h"

#include "core/notifications/app_toast.h"
#include "features/telnyx_settings/application/telnyx_settings_providers.h"
#include "features/telnyx_settings/presentation/balance_dialog.h"

#include <QCoroSignal>
#include <QPointer>

namespace zelmo {

QCoro::Task<> showTelnyxBalanceDialog(QWidget* context, state::ProviderContainer& container) {
    const QPointer<QWidget> alive(context);
    const std::shared_ptr<TelnyxSettingsRepository> repository = container.read(telnyxSettingsRepositoryProvider);
    TelnyxBalance balance;
    std::vector<BillingEntry> history;
    try {
        QCoro::Task<TelnyxBalance> reading = repository->balance();
        balance = co_await std::move(reading);
        QCoro::Task<std::vector<BillingEntry>> charges = repository->billingHistory();
        history = co_await std::move(charges);
    } catch (...) {
        if (alive) {
            AppToast::error(alive, std::current_exception());
        }
        co_return;
    }
    if (!alive) {
        co_return;
    }
    QPointer<BalanceDialog> dialog = new BalanceDialog(container, std::move(balance), std::move(history), alive);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
}

}  // namespace zelmo
