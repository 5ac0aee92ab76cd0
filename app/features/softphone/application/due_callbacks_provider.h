#pragma once

#include "features/softphone/domain/due_callback.h"

#include "state/future_provider.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace zelmo {

// The pending callbacks of the floor, latest first. Read when first shown and again only after one
// was marked done (an invalidation) or when the dispositions' repository is made again.
extern const state::FutureProvider<std::vector<DueCallback>> dueCallbacksProvider;

// Marks the callback done, then reads the pending ones again. A failure leaves the list as it was.
QCoro::Task<> completeDueCallback(state::ProviderContainer& container, QString id);

}  // namespace zelmo
