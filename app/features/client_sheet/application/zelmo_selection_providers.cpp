/*
 * Defines the picks that decide what the client sheet shows and the loads that follow from them.
 * The effective year selects the months, the picked month the days, and the picked day with the
 * search text the rows. Each load also watches the repository provider, so the new repository made
 * on a database revision runs it again. The loads do not check that year, month and day belong
 * together; whoever sets the picks must see to that.
 */
#include "features/client_sheet/application/zelmo_selection_providers.h"

#include "features/client_sheet/application/zelmo_repository_provider.h"

namespace zelmo {

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedYearProvider{
    "selectedYear", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedMonthProvider{
    "selectedMonth", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedDayProvider{
    "selectedDay", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};

const state::NotifierProvider<ValueNotifier<QString>> zelmoSearchProvider{
    "zelmoSearch", ValueNotifier<QString>::starting(QString())};

const state::NotifierProvider<EffectiveYearNotifier> effectiveYearIdProvider{"effectiveYearId"};

const state::FutureProvider<std::vector<ZelmoMonth>> zelmoMonthsProvider{
    "zelmoMonths", [](state::Ref& ref) -> QCoro::Task<std::vector<ZelmoMonth>> {
        const std::shared_ptr<ZelmoRepository> repository = ref.watch(zelmoRepositoryProvider);
        // Follows the effective year, not the picked one, so the first year's months load although
        // nothing was picked.
        const std::optional<QString> yearId = ref.watch(effectiveYearIdProvider);
        if (!yearId) {
            co_return std::vector<ZelmoMonth>{};
        }
        QCoro::Task<std::vector<ZelmoMonth>> months = repository->months(*yearId);
        co_return co_await std::move(months);
    }};

const state::FutureProvider<std::vector<ZelmoDay>> zelmoDaysProvider{
    "zelmoDays", [](state::Ref& ref) -> QCoro::Task<std::vector<ZelmoDay>> {
        const std::shared_ptr<ZelmoRepository> repository = ref.watch(zelmoRepositoryProvider);
        // Unlike the year, the month has no fallback: without a pick the load succeeds with an
        // empty list.
        const std::optional<QString> monthId = ref.watch(selectedMonthProvider);
        if (!monthId) {
            co_return std::vector<ZelmoDay>{};
        }
        QCoro::Task<std::vector<ZelmoDay>> days = repository->days(*monthId);
        co_return co_await std::move(days);
    }};

const state::FutureProvider<std::vector<ZelmoRow>> zelmoRowsProvider{
    "zelmoRows", [](state::Ref& ref) -> QCoro::Task<std::vector<ZelmoRow>> {
        const std::shared_ptr<ZelmoRepository> repository = ref.watch(zelmoRepositoryProvider);
        const std::optional<QString> dayId = ref.watch(selectedDayProvider);
        // Watched before the check for a day, so the search text is a dependency even when no day
        // is picked.
        const QString search = ref.watch(zelmoSearchProvider);
        if (!dayId) {
            co_return std::vector<ZelmoRow>{};
        }
        QCoro::Task<std::vector<ZelmoRow>> rows = repository->rows(*dayId, search);
        co_return co_await std::move(rows);
    }};

}  // namespace zelmo
