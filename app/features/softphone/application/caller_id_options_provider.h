#pragma once

#include "features/softphone/domain/caller_id_option.h"

#include "state/future_provider.h"

#include <QList>

namespace zelmo {

// The signed-in user's own caller-ID numbers (empty when signed out). Kept for the whole run;
// reloads only when the profile or the repository changes.
extern const state::FutureProvider<QList<CallerIdOption>> callerIdOptionsProvider;

}  // namespace zelmo
