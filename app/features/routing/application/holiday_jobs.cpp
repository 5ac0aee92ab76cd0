/*
 * Adds and removes holidays as session jobs. Both take the repository from the container, await
 * the write through step, and then invalidate holidaysProvider. That order matters, since a list
 * read before the write ends could miss the change.
 */
#include "features/routing/application/holiday_jobs.h"

#include "features/routing/application/routing_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

HolidayAdd::HolidayAdd(state::ProviderContainer& container, ActionReporter reporter, QDate date, QString name,
                       std::optional<QString> phoneNumberId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Adding the holiday")), m_date(date), m_name(std::move(name)),
      m_phoneNumberId(std::move(phoneNumberId)) {}

QCoro::Task<> HolidayAdd::run() {
    // Holding the shared pointer in the coroutine keeps the repository alive while the write is
    // suspended, even if the provider builds another one meanwhile.
    const std::shared_ptr<RoutingRepository> repository = container().read(routingRepositoryProvider);
    co_await step(repository->addHoliday(m_date, m_name, m_phoneNumberId));
    container().invalidate(holidaysProvider);
}

HolidayDelete::HolidayDelete(state::ProviderContainer& container, ActionReporter reporter, QString holidayId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Removing the holiday")), m_holidayId(std::move(holidayId)) {}

QCoro::Task<> HolidayDelete::run() {
    const std::shared_ptr<RoutingRepository> repository = container().read(routingRepositoryProvider);
    co_await step(repository->deleteHoliday(m_holidayId));
    container().invalidate(holidaysProvider);
}

}  // namespace zelmo
