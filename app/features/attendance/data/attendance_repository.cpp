/*
 * Turns backend rows and procedure replies into attendance values, and writes corrections. Table
 * reads build a query, hand it to PagedReader and map the JSON to records or a summary; procedure
 * calls reduce their reply to one row, a yes or no, a day or a set of rules. Requests run inside
 * asAppFailure, except that businessToday() and rules() swallow a failure and answer with a local
 * value, and the live stream reports through its own callback. The tasks use the client and the
 * clock by reference, so both, and the repository, must outlive them.
 */
#include "features/attendance/data/attendance_repository.h"

#include "core/data/backend_instant.h"
#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/utils/formatters/fmt.h"

#include "supabase/order_direction.h"

namespace zelmo {
namespace {

const QString kTable = QStringLiteral("attendance");
const QString kColumns = QStringLiteral("id, user_id, date, time_in, time_out, total_hours, status, auto_closed, "
                                        "correction_reason, ip_address, device_info");
// The inner join leaves out a session that has no matching profile; list() depends on it for its
// agent type filter.
const QString kProfileEmbed = QStringLiteral("profiles!attendance_user_id_fkey!inner(full_name, role, agent_type, presence)");

std::vector<AttendanceRecord> records(const Json& rows) {
    std::vector<AttendanceRecord> found;
    for (const RowReader& row : RowReader::rows(rows, kTable)) {
        // fromMap() throws on a malformed row, so one bad row fails the whole list instead of
        // leaving it short.
        found.push_back(AttendanceRecord::fromMap(row.json()));
    }
    return found;
}

}  // namespace

std::optional<Json> AttendanceRepository::_single(const Json& reply) {
    // A scalar passes this test and comes back as it is, which is why currentSession() checks for
    // an object itself.
    if (reply.is_null() || (reply.is_array() && reply.empty())) {
        return std::nullopt;
    }
    return reply.is_array() ? reply.front() : reply;
}

QCoro::Task<QDateTime> AttendanceRepository::businessToday() {
    // Taken before the request, so the fallback is the day on which the question was asked, even
    // when the call fails after midnight.
    const QDateTime fallback = m_clock.now().toLocalTime().date().startOfDay();
    try {
        QCoro::Task<Json> call = m_client.rpc(QStringLiteral("business_today")).execute();
        const Json reply = co_await std::move(call);
        // A reply that is not text, or not an ISO date, falls through to the local day just as a
        // failed call does.
        if (reply.is_string()) {
            const QDate day = QDate::fromString(QString::fromStdString(reply.get<std::string>()), Qt::ISODate);
            if (day.isValid()) {
                co_return day.startOfDay();
            }
        }
    } catch (...) {
    }
    co_return fallback;
}

QCoro::Task<AttendanceRules> AttendanceRepository::rules() {
    try {
        QCoro::Task<Json> call = m_client.rpc(QStringLiteral("attendance_rules")).execute();
        const Json reply = co_await std::move(call);
        // fromMap() throws inside the try, so a reply with an unknown zone or an hour out of range
        // ends in desk() too.
        co_return AttendanceRules::fromMap(reply);
    } catch (...) {
    }
    co_return AttendanceRules::desk();
}

QCoro::Task<std::optional<AttendanceRecord>> AttendanceRepository::timeIn() {
    return asAppFailure([this]() -> QCoro::Task<std::optional<AttendanceRecord>> {
        QCoro::Task<Json> call = m_client.rpc(QStringLiteral("attendance_time_in"), Json{{"p_device", "Manual attendance"}}).execute();
        const std::optional<Json> row = _single(co_await std::move(call));
        co_return row ? std::optional(AttendanceRecord::fromMap(*row)) : std::nullopt;
    });
}

QCoro::Task<bool> AttendanceRepository::timeOut() {
    return asAppFailure([this]() -> QCoro::Task<bool> {
        QCoro::Task<Json> call = m_client.rpc(QStringLiteral("attendance_time_out")).execute();
        const Json reply = co_await std::move(call);
        // Only a positive integer means a session was closed: 1 gives true, while 0, null or a
        // reply of another type gives false.
        co_return reply.is_number_integer() && reply.get<long long>() > 0;
    });
}

QCoro::Task<std::optional<AttendanceRecord>> AttendanceRepository::currentSession() {
    return asAppFailure([this]() -> QCoro::Task<std::optional<AttendanceRecord>> {
        QCoro::Task<Json> call = m_client.rpc(QStringLiteral("current_attendance_session")).execute();
        const std::optional<Json> row = _single(co_await std::move(call));
        // An object whose id is absent or null counts as no session; without this test fromMap()
        // would throw on the missing id.
        if (!row || !row->is_object() || !row->contains("id") || (*row)["id"].is_null()) {
            co_return std::nullopt;
        }
        co_return AttendanceRecord::fromMap(*row);
    });
}

QCoro::Task<std::vector<AttendanceRecord>> AttendanceRepository::list(AttendanceFilter filter) {
    // The filter moves into the lambda because list() is not a coroutine: it returns at the first
    // suspension, and a reference to its parameter would then dangle.
    return asAppFailure([this, filter = std::move(filter)]() mutable -> QCoro::Task<std::vector<AttendanceRecord>> {
        supabase::QueryBuilder query = m_client.from(kTable).select(kColumns + QStringLiteral(", ") + kProfileEmbed);
        query.gte(QStringLiteral("date"), Fmt::dateIso(filter.from)).lte(QStringLiteral("date"), Fmt::dateIso(filter.to));
        if (filter.userId) {
            query.eq(QStringLiteral("user_id"), *filter.userId);
        }
        if (filter.status) {
            query.eq(QStringLiteral("status"), filter.status->wire());
        }
        if (filter.agentType) {
            // A condition on the embedded profile removes the session itself only because the join
            // is inner; with a plain embed the session would stay and merely lose its profile.
            query.filterEmbedded(QStringLiteral("profiles"), supabase::Filter::eq(QStringLiteral("agent_type"), filter.agentType->wire()));
        }
        query.order(QStringLiteral("time_in"), supabase::descending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        co_return records(rows);
    });
}

QCoro::Task<std::vector<AttendanceRecord>> AttendanceRepository::myHistory(std::optional<QDateTime> from, std::optional<QDateTime> to) {
    // Read once, before the first suspension, so the whole query keeps to one user even if the
    // sign-in changes while it runs.
    const std::optional<QString> userId = m_client.auth().currentUserId();
    if (!userId) {
        co_return std::vector<AttendanceRecord>();
    }
    // Capturing by reference works here because myHistory() is a coroutine that awaits the call,
    // so its parameters and userId live on in its frame until the read ends.
    co_return co_await asAppFailure([&]() -> QCoro::Task<std::vector<AttendanceRecord>> {
        supabase::QueryBuilder query = m_client.from(kTable).select(kColumns);
        query.eq(QStringLiteral("user_id"), *userId);
        if (from) {
            query.gte(QStringLiteral("date"), Fmt::dateIso(*from));
        }
        if (to) {
            query.lte(QStringLiteral("date"), Fmt::dateIso(*to));
        }
        query.order(QStringLiteral("time_in"), supabase::descending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        co_return records(rows);
    });
}

QCoro::Task<AttendanceSummary> AttendanceRepository::summaryForToday(QDateTime day) {
    return asAppFailure([this, day = std::move(day)]() mutable -> QCoro::Task<AttendanceSummary> {
        supabase::QueryBuilder agentsQuery = m_client.from(QStringLiteral("profiles")).select(QStringLiteral("id, presence"));
        agentsQuery.eq(QStringLiteral("role"), "agent").eq(QStringLiteral("is_active"), true);
        QCoro::Task<Json> agentsRead = PagedReader::readAll(std::move(agentsQuery), QStringLiteral("id"));
        // The agents are read to the end before the sessions are asked for, so the two lists are
        // not one snapshot: a change between the reads shows in the second only.
        const Json agents = co_await std::move(agentsRead);
        supabase::QueryBuilder sessionsQuery =
            m_client.from(kTable).select(QStringLiteral("id, user_id, date, time_out, total_hours, time_in"));
        // The day before too: a session opened before the day turned may still be open.
        sessionsQuery.gte(QStringLiteral("date"), Fmt::dateIso(day.addDays(-1))).lte(QStringLiteral("date"), Fmt::dateIso(day));
        QCoro::Task<Json> sessionsRead = PagedReader::readAll(std::move(sessionsQuery), QStringLiteral("id"));
        const Json sessions = co_await std::move(sessionsRead);
        co_return AttendanceSummary::count(agents, sessions, day.date(), m_clock.now());
    });
}

QCoro::Task<> AttendanceRepository::correct(QString id, QString reason, QDateTime timeIn, std::optional<QDateTime> timeOut) {
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty()) {
        // Thrown inside a coroutine, so it is kept in the task and reaches the caller when the
        // task is awaited, not at the call.
        throw AppFailure(QStringLiteral("A correction reason is required."));
    }
    Json values{{"time_in", backendInstant(timeIn).toStdString()}};
    // Without a time out the key stays absent and the update leaves the stored column alone;
    // sending null would clear it.
    if (timeOut) {
        values["time_out"] = backendInstant(*timeOut).toStdString();
    }
    values["correction_reason"] = trimmed.toStdString();
    // The references hold because correct() awaits the call. The values are moved out inside, so
    // this lambda is good for one run.
    co_return co_await asAppFailure([&]() -> QCoro::Task<> {
        QCoro::Task<Json> update = m_client.from(kTable).update(std::move(values)).eq(QStringLiteral("id"), id).execute();
        co_await std::move(update);
    });
}

QSet<QString> AttendanceRepository::openUserIds(const Json& rows) {
    QSet<QString> ids;
    for (const Json& row : rows) {
        // An absent time_out counts as open, like a null one. Two open rows of user a and a closed
        // row of user b give the set with a alone.
        if (row.is_object() && (!row.contains("time_out") || row["time_out"].is_null()) && row.contains("user_id") &&
            row["user_id"].is_string()) {
            ids.insert(QString::fromStdString(row["user_id"].get<std::string>()));
        }
    }
    return ids;
}

std::unique_ptr<supabase::TableStream> AttendanceRepository::watchTimedInUserIds(
    const QDateTime& since, std::function<void(QSet<QString>)> onData, std::function<void(std::exception_ptr)> onError) const {
    supabase::StreamOptions options;
    options.table = kTable;
    // The lower bound is fixed when the stream opens, so following a later day takes a new stream.
    options.filter = supabase::StreamFilter::gte(QStringLiteral("date"), Fmt::dateIso(since));
    // The filter tests only the date, so closed sessions arrive as well and openUserIds() drops
    // them. onData is captured by copy because the callback outlives this call.
    return m_client.stream(
        options, [onData](const Json& rows) { onData(openUserIds(rows)); }, std::move(onError));
}

}  // namespace zelmo
