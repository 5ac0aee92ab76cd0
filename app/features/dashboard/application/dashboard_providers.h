#pragma once

#include "features/attendance/domain/attendance_record.h"
#include "features/reports/domain/agent_performance.h"
#include "features/reports/domain/booking_funnel.h"
#include "features/reports/domain/daily_point.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QDateTime>

#include <vector>

namespace zelmo::dashboard {

// The local midnight that began the day 29 calendar days before today: the analytics cover today and
// the 29 days before it. Fixed when first read, so a later visit counts the same range.
extern const state::Provider<QDateTime> rangeStartProvider;

// The floor's figures from the range start up to the moment they are read. Read once and kept for the
// run; only "Retry" (an invalidation) or a new backend client reads them again.
extern const state::FutureProvider<std::vector<DailyPoint>> callsProvider;
extern const state::FutureProvider<BookingFunnel> bookingsProvider;
extern const state::FutureProvider<std::vector<AgentPerformance>> agentsProvider;

// The business day's sessions of everyone, while the dashboard shows them; read again whenever someone
// times in or out, and on a database revision (a row shows its person's presence).
extern const state::FutureProvider<std::vector<AttendanceRecord>> attendanceTodayProvider;

}  // namespace zelmo::dashboard
