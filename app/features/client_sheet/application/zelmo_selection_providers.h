#pragma once

#include "features/client_sheet/application/effective_year_notifier.h"
#include "features/client_sheet/domain/zelmo_day.h"
#include "features/client_sheet/domain/zelmo_month.h"
#include "features/client_sheet/domain/zelmo_row.h"
#include "shared/providers/value_notifier.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// The sheet is worked one day at a time. The picked year, month and day and the day search live for
// the whole run: leaving the page or signing in as someone else keeps them. The screen sets them; the
// lists below follow them and are invalidated by the views after their writes. None of the lists
// follows backend changes or the signed-in profile.

// The ids of the picked year, month and day; none at first.
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedYearProvider;
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedMonthProvider;
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedDayProvider;
// The day search as typed; "" at first.
extern const state::NotifierProvider<ValueNotifier<QString>> zelmoSearchProvider;
// The year whose months are shown (see EffectiveYearNotifier).
extern const state::NotifierProvider<EffectiveYearNotifier> effectiveYearIdProvider;

// The months of the year in effect; empty, without a request, when there is none.
extern const state::FutureProvider<std::vector<ZelmoMonth>> zelmoMonthsProvider;
// The picked month's days with their row counts; empty, without a request, when no month is picked.
extern const state::FutureProvider<std::vector<ZelmoDay>> zelmoDaysProvider;
// The picked day's rows narrowed by the day search; empty, without a request, when no day is picked.
extern const state::FutureProvider<std::vector<ZelmoRow>> zelmoRowsProvider;

}  // namespace zelmo
