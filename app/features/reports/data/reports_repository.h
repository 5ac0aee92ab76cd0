#pragma once

#include "features/reports/domain/agent_performance.h"
#include "features/reports/domain/booking_funnel.h"
#include "features/reports/domain/daily_point.h"

#include <QCoroTask>
#include <QDateTime>

#include <vector>

namespace zelmo {

namespace supabase {
class SupabaseClient;
}

// The figures of the reports and the dashboard, counted on this side from the backend's rows of
// "call_logs", "bookings", "profiles" and "leads" (every page of them, past the backend's row cap).
// Ranges run from `from` to `to` (local times), both included. Every failure leaves as an AppFailure;
// nothing partial is given.
class ReportsRepository {
public:
    explicit ReportsRepository(supabase::SupabaseClient* client) : m_client(client) {}

    QCoro::Task<std::vector<DailyPoint>> callsByDay(QDateTime from, QDateTime to) const;
    QCoro::Task<BookingFunnel> bookingFunnel(QDateTime from, QDateTime to) const;
    QCoro::Task<std::vector<AgentPerformance>> agentPerformance(QDateTime from, QDateTime to) const;

private:
    supabase::SupabaseClient* m_client;
};

}  // namespace zelmo
