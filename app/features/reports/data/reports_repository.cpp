/*
 * Reads the rows behind each report from the backend and hands them to ReportCounting, which does
 * the arithmetic. Calls and bookings go through readRange, which adds the time limits and passes
 * the query to readRows for paging; profiles and leads are read without a range. Each public
 * method runs inside asAppFailure, so an error in reading or in counting leaves the same way.
 */
#include "features/reports/data/reports_repository.h"

#include "core/data/backend_instant.h"
#include "core/data/paged_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "features/reports/domain/report_counting.h"

#include "supabase/supabase_client.h"

namespace zelmo {
namespace {

// The column the pages are read along. Each select in this file lists it, also where the counting
// has no use for it.
const QString kId = QStringLiteral("id");
// Page chains read side by side per table: a 90-day range holds tens of thousands of calls, and one
// chain of pages after another would wait on each page in turn.
constexpr int kChains = 4;

// Every row of `query`'s table it matches, page by page along the (uuid) key.
QCoro::Task<Json> readRows(supabase::QueryBuilder query) {
    QCoro::Task<Json> read = PagedReader::readAllByUuidKey(std::move(query), kId, kChains);
    co_return co_await std::move(read);
}

// Every row of `table` whose `column` lies in the range.
QCoro::Task<Json> readRange(supabase::SupabaseClient* client, QString table, QString columns, QString column,
                            QDateTime from, QDateTime to) {
    supabase::QueryBuilder query = client->from(table).select(columns);
    // The filters change the query in place, so their result is not kept. Both ends are included:
    // a row exactly at `from` or `to` is read.
    query.gte(column, backendInstant(from)).lte(column, backendInstant(to));
    QCoro::Task<Json> read = readRows(std::move(query));
    co_return co_await std::move(read);
}

}  // namespace

QCoro::Task<std::vector<DailyPoint>> ReportsRepository::callsByDay(QDateTime from, QDateTime to) const {
    // The lambda owns the two times but only points to the repository, so the repository must live
    // until the task ends.
    return asAppFailure([this, from = std::move(from),
                         to = std::move(to)]() mutable -> QCoro::Task<std::vector<DailyPoint>> {
        QCoro::Task<Json> read = readRange(m_client, QStringLiteral("call_logs"),
                                           QStringLiteral("id, direction, status, talk_time_seconds, started_at"),
                                           QStringLiteral("started_at"), from, to);
        const Json calls = co_await std::move(read);
        // The counting gets the same range as the query, so the days it lays out match the rows
        // read.
        co_return ReportCounting::callsByDay(calls, from, to);
    });
}

QCoro::Task<BookingFunnel> ReportsRepository::bookingFunnel(QDateTime from, QDateTime to) const {
    return asAppFailure([this, from = std::move(from), to = std::move(to)]() mutable -> QCoro::Task<BookingFunnel> {
        // A booking belongs to the range by when it was created. The category's name comes nested
        // inside each row, as the object that the counting looks into.
        QCoro::Task<Json> read = readRange(m_client, QStringLiteral("bookings"),
                                           QStringLiteral("id, booking_status, booking_categories(name)"),
                                           QStringLiteral("created_at"), from, to);
        const Json bookings = co_await std::move(read);
        co_return ReportCounting::bookingFunnel(bookings);
    });
}

QCoro::Task<std::vector<AgentPerformance>> ReportsRepository::agentPerformance(QDateTime from, QDateTime to) const {
    return asAppFailure([this, from = std::move(from),
                         to = std::move(to)]() mutable -> QCoro::Task<std::vector<AgentPerformance>> {
        // The four reads go out together.
        supabase::QueryBuilder activeProfiles =
            m_client->from(QStringLiteral("profiles")).select(QStringLiteral("id, full_name"));
        // Only active users get an entry. The calls, bookings and leads of anyone else are still
        // read, but find no entry in the counting and are left out.
        activeProfiles.eq(QStringLiteral("is_active"), true);
        QCoro::Task<Json> readProfiles = PagedReader::readAllByKey(std::move(activeProfiles), kId);
        QCoro::Task<Json> readCalls = readRange(m_client, QStringLiteral("call_logs"),
                                                QStringLiteral("id, user_id, talk_time_seconds"),
                                                QStringLiteral("started_at"), from, to);
        QCoro::Task<Json> readBookings = readRange(m_client, QStringLiteral("bookings"),
                                                   QStringLiteral("id, agent_id, booking_status"),
                                                   QStringLiteral("created_at"), from, to);
        // Leads have no time limit: an agent's worked leads count whatever range is asked for.
        QCoro::Task<Json> readLeads = readRows(
            m_client->from(QStringLiteral("leads")).select(QStringLiteral("id, assigned_agent_id, call_status")));
        // QCoro tasks start when they are made, so all four are already running and waiting in
        // turn takes about as long as the slowest. If one fails, its exception leaves here and
        // nothing is counted.
        const Json profiles = co_await std::move(readProfiles);
        const Json calls = co_await std::move(readCalls);
        const Json bookings = co_await std::move(readBookings);
        const Json leads = co_await std::move(readLeads);
        co_return ReportCounting::agentPerformance(profiles, calls, bookings, leads);
    });
}

}  // namespace zelmo
