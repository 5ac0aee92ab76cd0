#pragma once

#include "features/telnyx_settings/data/telnyx_settings_repository.h"
#include "features/telnyx_settings/domain/balance_chip_value.h"
#include "features/telnyx_settings/domain/telnyx_balance.h"

#include "state/notifier.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace zelmo {

// The top bar's balance: none, without asking the backend, unless a super admin is signed in. Read
// again when the signed-in profile changes, and whenever the balance is read for the balance dialog:
// the chip then shows that same reading, so the two never disagree.
class TelnyxBalanceNotifier : public state::AsyncNotifier<std::optional<BalanceChipValue>> {
public:
    QCoro::Task<std::optional<BalanceChipValue>> build(state::Ref& ref) override;

    // The account's balance read afresh; the chip shows it too. Throws what the repository throws,
    // and the chip then keeps what it showed.
    QCoro::Task<TelnyxBalance> readAgain();

private:
    std::shared_ptr<TelnyxSettingsRepository> m_repository;
    bool m_superAdmin = false;
};

}  // namespace zelmo
