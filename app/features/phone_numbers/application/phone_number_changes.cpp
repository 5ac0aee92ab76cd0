/*
 * Two jobs that change one phone number through the repository and then invalidate the owned
 * numbers so that they are read again. An exception from the write leaves run() before the
 * invalidation.
 */
#include "features/phone_numbers/application/phone_number_changes.h"

#include "features/phone_numbers/application/phone_number_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

PhoneNumberAssign::PhoneNumberAssign(state::ProviderContainer& container, ActionReporter reporter, QString numberId,
                                     std::optional<QString> userId, std::optional<QString> callerIdName)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Assigning a number")), m_numberId(std::move(numberId)),
      m_userId(std::move(userId)), m_callerIdName(std::move(callerIdName)) {}

QCoro::Task<> PhoneNumberAssign::run() {
    // The local shared pointer keeps the repository alive across the await, even if the provider
    // makes a new one meanwhile.
    const std::shared_ptr<PhoneNumberRepository> repository = container().read(phoneNumberRepositoryProvider);
    // The caller-ID name comes first here but last in the constructor. It has the same type as the
    // user id, so swapping the two would still compile.
    co_await step(repository->assign(m_callerIdName, m_numberId, m_userId));
    container().invalidate(ownedNumbersProvider);
}

PhoneNumberRelease::PhoneNumberRelease(state::ProviderContainer& container, ActionReporter reporter, QString numberId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Releasing a number")), m_numberId(std::move(numberId)) {}

QCoro::Task<> PhoneNumberRelease::run() {
    const std::shared_ptr<PhoneNumberRepository> repository = container().read(phoneNumberRepositoryProvider);
    co_await step(repository->release(m_numberId));
    container().invalidate(ownedNumbersProvider);
}

}  // namespace zelmo
