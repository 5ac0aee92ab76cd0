#pragma once

#include "features/leads/domain/lead.h"
#include "features/leads/domain/lead_call_status.h"
#include "shared/providers/value_notifier.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <QString>

#include <optional>
#include <vector>

// The leads page's own state. The filters live for the whole run, so leaving the page, coming back
// or signing in as someone else finds them as they were.
namespace zelmo::detail {

// The chosen batch, by id.
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> batchFilterProvider;
extern const state::NotifierProvider<ValueNotifier<std::optional<LeadCallStatus>>> statusFilterProvider;
// The search text as typed.
extern const state::NotifierProvider<ValueNotifier<QString>> searchProvider;
extern const state::NotifierProvider<ValueNotifier<bool>> callbacksOnlyProvider;

// The listed leads: an agent's own, everyone's for the others, narrowed by the filters. Loads again
// when a filter, the signed-in profile or the backend's data changes; empty while nobody is signed in.
extern const state::FutureProvider<std::vector<Lead>> leadsProvider;

}  // namespace zelmo::detail
