/*
 * Picks a day together with the month and year it is filed under: the place is read first, then
 * the selection providers are set from year down to day with no suspension in between.
 */
#include "features/client_sheet/application/zelmo_day_selection.h"

#include "features/client_sheet/application/zelmo_repository_provider.h"
#include "features/client_sheet/application/zelmo_selection_providers.h"

#include "state/provider_container.h"

#include <optional>

namespace zelmo {

// The id is taken by value, so the coroutine owns it while suspended.
QCoro::Task<> ZelmoDaySelection::pick(state::ProviderContainer& container, QString dayId) {
    std::optional<ZelmoRepository::DayPlace> place;
    try {
        const std::shared_ptr<ZelmoRepository> repository = container.read(zelmoRepositoryProvider);
        QCoro::Task<std::optional<ZelmoRepository::DayPlace>> reading = repository->dayPlace(dayId);
        place = co_await std::move(reading);
    } catch (...) {
        // The day opens all the same; only its place in the band stays unknown.
    }
    // Without a place, the picked year stays while the month is cleared.
    if (place) {
        container.notifier(selectedYearProvider).set(place->yearId);
    }
    container.notifier(selectedMonthProvider).set(place ? std::optional(place->monthId) : std::nullopt);
    container.notifier(selectedDayProvider).set(dayId);
}

}  // namespace zelmo
