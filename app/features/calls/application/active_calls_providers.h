#pragma once

#include "features/calls/domain/call_log.h"
#include "features/calls/domain/call_stats.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// The live board's two loads, both made again on every change the live call list reports (and every
// database revision, through the repository). Once used they stay for the run.
//
// Every live call with its contact's and agent's names, newest first.
extern const state::FutureProvider<std::vector<CallLog>> activeCallDetailsProvider;
// The totals of the calls that started since local midnight of the current day.
extern const state::FutureProvider<CallStats> todayCallStatsProvider;

}  // namespace zelmo
