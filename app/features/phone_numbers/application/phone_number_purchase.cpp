/*
 * Buys one number through the repository, invalidates the owned numbers and returns the
 * confirmation text. An exception from the purchase skips all the later steps.
 */
#include "features/phone_numbers/application/phone_number_purchase.h"

#include "features/phone_numbers/application/phone_number_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

PhoneNumberPurchase::PhoneNumberPurchase(state::ProviderContainer& container, ActionReporter reporter, AvailableNumber number)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Buying a number")), m_number(std::move(number)) {}

QCoro::Task<QString> PhoneNumberPurchase::run() {
    const std::shared_ptr<PhoneNumberRepository> repository = container().read(phoneNumberRepositoryProvider);
    const QString confirmation = co_await step(repository->buy(m_number.currency, m_number.monthlyCost, m_number.phoneNumber));
    container().invalidate(ownedNumbersProvider);
    // The text also goes to the reporter, since the returned value is of no use once the page that
    // asked has gone.
    reporter().succeededIfPageGone(confirmation);
    co_return confirmation;
}

}  // namespace zelmo
