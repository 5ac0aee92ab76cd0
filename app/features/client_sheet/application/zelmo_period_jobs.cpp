/*
 * Stores a new year, month or day and moves the sheet's selection to it. Each run() writes through
 * the repository inside step(), invalidates the provider listing that kind of period, then picks
 * the id of what was stored. A new year or month also clears the picks below it. If the write
 * throws, the later lines do not run, so list and selection stay as they were.
 */
#include "features/client_sheet/application/zelmo_period_jobs.h"

#include "features/client_sheet/application/zelmo_repository_provider.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"

#include "state/provider_container.h"

#include <QTime>

namespace zelmo {

ZelmoYearCreate::ZelmoYearCreate(state::ProviderContainer& container, ActionReporter reporter, int year)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Adding the year")), m_year(year) {}

QCoro::Task<ZelmoYear> ZelmoYearCreate::run() {
    const std::shared_ptr<ZelmoRepository> repository = container().read(zelmoRepositoryProvider);
    ZelmoYear created = co_await step(repository->createYear(m_year));
    container().invalidate(zelmoYearsProvider);
    // EffectiveYearNotifier falls back to the first known year until the reloaded list contains
    // this id, so the new year takes effect with that reload.
    container().notifier(selectedYearProvider).set(created.id);
    container().notifier(selectedMonthProvider).set(std::nullopt);
    container().notifier(selectedDayProvider).set(std::nullopt);
    co_return created;
}

ZelmoMonthCreate::ZelmoMonthCreate(state::ProviderContainer& container, ActionReporter reporter, QString yearId, QString name,
                                   int monthNumber)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Adding the month")), m_yearId(std::move(yearId)),
      m_name(std::move(name)), m_monthNumber(monthNumber) {}

QCoro::Task<ZelmoMonth> ZelmoMonthCreate::run() {
    const std::shared_ptr<ZelmoRepository> repository = container().read(zelmoRepositoryProvider);
    ZelmoMonth created = co_await step(repository->createMonth(m_yearId, m_name, m_monthNumber));
    container().invalidate(zelmoMonthsProvider);
    // The day list watches the picked month, so it follows without being invalidated here.
    container().notifier(selectedMonthProvider).set(created.id);
    container().notifier(selectedDayProvider).set(std::nullopt);
    co_return created;
}

ZelmoDayCreate::ZelmoDayCreate(state::ProviderContainer& container, ActionReporter reporter, QString monthId, QDate date)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Adding the day")), m_monthId(std::move(monthId)),
      m_date(date) {}

QCoro::Task<ZelmoDay> ZelmoDayCreate::run() {
    const std::shared_ptr<ZelmoRepository> repository = container().read(zelmoRepositoryProvider);
    // The day is passed on as local midnight: 5 March becomes 5 March, 00:00 in the machine's time
    // zone.
    ZelmoDay created = co_await step(repository->createDay(m_monthId, QDateTime(m_date, QTime(0, 0))));
    container().invalidate(zelmoDaysProvider);
    container().notifier(selectedDayProvider).set(created.id);
    co_return created;
}

}  // namespace zelmo
