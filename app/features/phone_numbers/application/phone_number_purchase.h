#pragma once

#include "features/auth/application/session_job.h"
#include "features/phone_numbers/domain/available_number.h"

#include <QString>

namespace zelmo {

// Buys a number from the provider's inventory (a charge to the account), then reads the owned numbers
// again. Gives the backend's confirmation; once the dialog that asked has gone, the window shows it, so
// a purchase is never made unseen.
class PhoneNumberPurchase final : public SessionJobOf<QString> {
public:
    PhoneNumberPurchase(state::ProviderContainer& container, ActionReporter reporter, AvailableNumber number);

private:
    QCoro::Task<QString> run() override;

    AvailableNumber m_number;
};

}  // namespace zelmo
