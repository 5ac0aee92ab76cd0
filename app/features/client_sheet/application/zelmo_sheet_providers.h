#pragma once

#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_year.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// The sheet's years, newest first. Kept for the whole run; loads again when the signed-in profile
// changes (presence included), for a new repository, and when a view invalidates it.
extern const state::FutureProvider<std::vector<ZelmoYear>> zelmoYearsProvider;
// The visible column definitions, highest sort order first; loads again like zelmoYearsProvider.
extern const state::FutureProvider<std::vector<ZelmoColumn>> zelmoColumnsProvider;

}  // namespace zelmo
