#pragma once

#include "features/reports/domain/agent_performance.h"
#include "features/reports/domain/booking_funnel.h"
#include "features/reports/domain/daily_point.h"
#include "features/reports/domain/report_range.h"

#include "shared/providers/value_notifier.h"
#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <vector>

namespace zelmo::reports {

// The period chosen on the reports page; kept for the run.
extern const state::NotifierProvider<ValueNotifier<ReportRange>> rangeProvider;

// The figures of the chosen period up to the moment they are read. Read again when the period
// changes, on "Try again" and when the backend client changes; not on database revisions.
extern const state::FutureProvider<std::vector<DailyPoint>> callsProvider;
extern const state::FutureProvider<BookingFunnel> funnelProvider;
extern const state::FutureProvider<std::vector<AgentPerformance>> agentsProvider;

}  // namespace zelmo::reports
