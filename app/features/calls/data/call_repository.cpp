/*
 * Reads call logs and recordings from the backend and calls its functions, turning JSON rows into
 * domain objects. One-off operations run inside asAppFailure, which gives their errors a common
 * type, and reads without a limit go through PagedReader, which cuts pages by id. The two watches
 * instead hand back a subscription whose closure owns the running feed. Live lists pass through
 * liveOnly, so the stream and the detailed load apply the same staleness rule.
 */
#include "features/calls/data/call_repository.h"

#include "core/data/backend_instant.h"
#include "core/data/function_reply.h"
#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "features/calls/data/call_history_watch.h"
#include "features/calls/data/number_search.h"

#include "supabase/order_direction.h"
#include "supabase/table_stream.h"

#include <algorithm>
#include <memory>

namespace zelmo {
namespace {

const QString kCallLogs = QStringLiteral("call_logs");
// "started_at" is never null, so where nulls sort changes no result; nulls first is the order of the
// (started_at desc) indexes, which lets a read stop after its rows instead of sorting every call.
constexpr supabase::Order kNewestFirst{.ascending = false, .nullsFirst = true};

// The caller passes one instant for the whole list, so all rows without a start time get the same
// one. A row that fromMap rejects fails the list as a whole.
std::vector<CallLog> callLogsOf(const Json& rows, const QDateTime& now) {
    std::vector<CallLog> calls;
    calls.reserve(rows.size());
    for (const RowReader& row : RowReader::rows(rows, kCallLogs)) {
        calls.push_back(CallLog::fromMap(row.json(), now));
    }
    return calls;
}

// Live calls only, without the dialling or ringing ones the backend never closed.
std::vector<CallLog> liveOnly(std::vector<CallLog> calls, const QDateTime& now) {
    // The limit is strict: with kStaleRinging at 180 seconds, a call ringing for exactly 180
    // seconds stays and one ringing for 181 is dropped.
    std::erase_if(calls, [&](const CallLog& call) { return !call.status.isLive() || call.isStaleRinging(now); });
    return calls;
}

// The needle must already be in lower case, as only the text is folded here. A missing text never
// matches.
bool containsFolded(const std::optional<QString>& text, const QString& needle) {
    return text && text->toLower().contains(needle);
}

}  // namespace

// Every coroutine below copies what it needs before its first suspension and never touches the
// repository afterwards: the provider may replace (and destroy) it while a read is in flight.

QCoro::Task<std::vector<CallLog>> CallRepository::history(std::optional<QString> userId, CallHistoryQuery query) const {
    Clock* const clock = m_clock;
    // Capturing by reference holds because this coroutine awaits the inner one, so its frame keeps
    // the arguments and the clock pointer alive until the read is done.
    co_return co_await asAppFailure([&]() -> QCoro::Task<std::vector<CallLog>> {
        supabase::QueryBuilder builder = m_client->from(kCallLogs).select(QString::fromLatin1(kHistorySelect));
        if (userId) {
            builder.eq(QStringLiteral("user_id"), *userId);
        }
        if (query.direction) {
            builder.eq(QStringLiteral("direction"), *query.direction);
        }
        if (query.status) {
            builder.eq(QStringLiteral("status"), query.status->wire());
        }
        if (query.from) {
            builder.gte(QStringLiteral("started_at"), backendInstant(*query.from));
        }
        if (query.to) {
            builder.lte(QStringLiteral("started_at"), backendInstant(*query.to));
        }
        if (query.search) {
            // A blank search adds no filter, so it selects every call rather than none.
            if (const auto search = NumberSearch::filter(*query.search)) {
                builder.filter(*search);
            }
        }
        builder.order(QStringLiteral("started_at"), kNewestFirst);
        // A limit is served by one request. Without one, the pages are cut by id, which the select
        // list therefore has to contain.
        QCoro::Task<Json> read = query.limit ? builder.limit(*query.limit).execute()
                                             : PagedReader::readAll(std::move(builder), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        co_return callLogsOf(rows, clock->now());
    });
}

QCoro::Task<CallHistoryTotals> CallRepository::historyTotals(std::optional<QString> userId, CallHistoryQuery query) const {
    // An absent filter is sent as an explicit null, so the function gets all six named arguments
    // on each call.
    auto text = [](const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(nullptr); };
    auto instant = [](const std::optional<QDateTime>& value) {
        return value ? Json(backendInstant(*value).toStdString()) : Json(nullptr);
    };
    // The search takes the same path through NumberSearch::text as the list's filter, so both look
    // for the same text: " 555,12 " is sent as "555 12", and a blank search as null.
    Json args{{"p_user_id", text(userId)},
              {"p_direction", text(query.direction)},
              {"p_status", query.status ? Json(query.status->wire().toStdString()) : Json(nullptr)},
              {"p_from", instant(query.from)},
              {"p_to", instant(query.to)},
              {"p_search", text(query.search ? NumberSearch::text(*query.search) : std::nullopt)}};
    co_return co_await asAppFailure([&]() -> QCoro::Task<CallHistoryTotals> {
        QCoro::Task<Json> call = m_client->rpc(QStringLiteral("call_history_summary"), std::move(args)).execute();
        const Json reply = co_await std::move(call);
        co_return CallHistoryTotals::fromMap(reply);
    });
}

supabase::Subscription CallRepository::watchHistory(QString userId, ListListener onData, ErrorListener onError) const {
    // The watch gets its own copy of the repository, so this one may be replaced while the feed
    // runs.
    auto watch = std::make_shared<CallHistoryWatch>(*this, *m_client, std::move(userId), std::move(onData),
                                                    std::move(onError));
    // The closure owns the watch; running it lets go of that reference, and the destructor then
    // ends the feed without a report.
    return supabase::Subscription([watch]() mutable { watch.reset(); });
}

supabase::Subscription CallRepository::watchActive(ListListener onData, ErrorListener onError) const {
    supabase::StreamOptions options;
    options.table = kCallLogs;
    options.orderBy = QStringLiteral("started_at");
    // The window is cut before the live filter runs, so a live call with 200 or more newer logs is
    // not in the list.
    options.limit = kLiveWindow;
    Clock* const clock = m_clock;
    std::shared_ptr<supabase::TableStream> stream = m_client->stream(
        std::move(options),
        [clock, onData, onError](const Json& rows) {
            std::vector<CallLog> calls;
            try {
                // One instant serves both steps, so a row without a start time, which is given
                // this instant, never counts as stale.
                const QDateTime now = clock->now();
                calls = liveOnly(callLogsOf(rows, now), now);
            } catch (...) {
                onError(std::current_exception());
                return;
            }
            // Kept outside the try block, so an exception from the listener is not reported as a
            // row error.
            onData(std::move(calls));
        },
        onError);
    return supabase::Subscription([stream]() mutable { stream.reset(); });
}

QCoro::Task<std::vector<CallLog>> CallRepository::activeWithDetail() const {
    Clock* const clock = m_clock;
    co_return co_await asAppFailure([&]() -> QCoro::Task<std::vector<CallLog>> {
        QList<supabase::FilterValue> live;
        QList<supabase::FilterValue> settled;  // live states the stale-ringing rule never drops
        // Both lists are derived from the full set of states, so a newly added live state is read
        // here without further change and counts as settled unless it is excluded below.
        for (const CallStatus status : CallStatus::all()) {
            if (status.isLive()) {
                live.append(status.wire());
            }
            if (status.isLive() && status != CallStatus::initiating && status != CallStatus::ringing) {
                settled.append(status.wire());
            }
        }
        // The server leaves out the rows the rule below would drop now (dialling or ringing for too
        // long), so a history of abandoned rings is not read on every change.
        const QDateTime asked = clock->now();
        // Asked at 12:00:00, the cutoff is 11:57:00: a call ringing since 11:56:50 is left out,
        // one ringing since 11:57:30 is read, and one in a settled state is read however old it
        // is.
        supabase::QueryBuilder query =
            m_client->from(kCallLogs)
                .select(QString::fromLatin1(kHistorySelect))
                .in(QStringLiteral("status"), live)
                .filter(supabase::Filter::anyOf(
                    {supabase::Filter::in(QStringLiteral("status"), settled),
                     supabase::Filter::gte(QStringLiteral("started_at"), backendInstant(asked.addSecs(-CallLog::kStaleRinging.count())))}))
                .order(QStringLiteral("started_at"), kNewestFirst);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        // The clock has moved on while the pages were read, so the rule is applied again. In the
        // case above, a call ringing since 11:57:01 passes the server's filter but is dropped if
        // the rows are in at 12:00:02.
        const QDateTime now = clock->now();
        co_return liveOnly(callLogsOf(rows, now), now);
    });
}

QCoro::Task<CallStats> CallRepository::statsSince(QDateTime since) const {
    // This function is not a coroutine and returns at once, so the lambda has to own the start
    // time; a reference to the parameter would dangle after the first suspension.
    return asAppFailure([this, since = std::move(since)]() mutable -> QCoro::Task<CallStats> {
        // The key is read only to cut the pages.
        supabase::QueryBuilder query = m_client->from(kCallLogs)
                                           .select(QStringLiteral("id, status, direction, duration_seconds, talk_time_seconds"))
                                           .gte(QStringLiteral("started_at"), backendInstant(since));
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        co_return CallStats::tally(rows);
    });
}

QCoro::Task<std::vector<Recording>> CallRepository::recordings(std::optional<QString> search,
                                                               std::optional<QString> userId) const {
    Clock* const clock = m_clock;
    co_return co_await asAppFailure([&]() -> QCoro::Task<std::vector<Recording>> {
        // Given a user, the call log joins as an inner join on that user's calls.
        const QString embed = QStringLiteral("call_logs!recordings_call_log_id_fkey%1(%2)")
                                  .arg(userId ? QStringLiteral("!inner") : QString(), QString::fromLatin1(kHistorySelect));
        supabase::QueryBuilder builder =
            m_client->from(QStringLiteral("recordings"))
                .select(QStringLiteral("id, call_log_id, storage_path, file_size, duration_seconds, format, expires_at, "
                                       "created_at, ") +
                        embed);
        // The filter on the embedded call removes a recording only because the join is an inner
        // one; with a plain embed the recording would still come back, just without its call.
        if (userId) {
            builder.filterEmbedded(kCallLogs, supabase::Filter::eq(QStringLiteral("user_id"), *userId));
        }
        builder.order(QStringLiteral("created_at"), supabase::descending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(builder), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        const QDateTime now = clock->now();
        std::vector<Recording> recordings;
        for (const RowReader& row : RowReader::rows(rows, QStringLiteral("recordings"))) {
            recordings.push_back(Recording::fromMap(row.json(), now));
        }
        // The search runs over the rows already read, as it also covers the contact's and agent's
        // names. Unlike the number search of the history, it keeps commas as typed.
        const QString needle = search.value_or(QString()).trimmed().toLower();
        if (!needle.isEmpty()) {
            std::erase_if(recordings, [&](const Recording& recording) {
                const auto& call = recording.call;
                // A recording without a call has nothing to match, so any search that is not blank
                // drops it; a blank search keeps it.
                return !call || !(call->fromNumber.toLower().contains(needle) ||
                                  call->toNumber.toLower().contains(needle) ||
                                  containsFolded(call->contactName, needle) || containsFolded(call->agentName, needle));
            });
        }
        co_return recordings;
    });
}

QCoro::Task<QString> CallRepository::recordingUrl(QString recordingId) const {
    // The id is moved into the lambda because the function returns before the request has
    // finished.
    return asAppFailure([this, recordingId = std::move(recordingId)]() mutable -> QCoro::Task<QString> {
        Json body = Json::object();
        body["recording_id"] = recordingId.toStdString();
        QCoro::Task<Json> call = m_client->functions().invoke(QStringLiteral("get-recording-url"), std::move(body));
        const Json reply = co_await std::move(call);
        // A function can report its failure in the reply body, so a call that came back without an
        // exception is still checked.
        if (const auto error = FunctionReply::errorText(reply)) {
            throw AppFailure(*error);
        }
        if (reply.is_object()) {
            // The type is tested before get_ref, which throws on anything but a string. A missing,
            // mistyped or empty address falls through to the failure below.
            if (const auto it = reply.find("url"); it != reply.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
                co_return QString::fromStdString(it->get<std::string>());
            }
        }
        throw AppFailure(QStringLiteral("No playback URL was returned."));
    });
}

QCoro::Task<> CallRepository::hangup(CallLog call) const {
    return asAppFailure([this, call = std::move(call)]() mutable -> QCoro::Task<> {
        Json body = Json::object();
        // Only the id travels; the call's other fields are not used, so a stale copy of the call
        // ends the same log.
        body["call_log_id"] = call.id.toStdString();
        // A supervisor's ending from the live board is recorded, their own call included.
        body["from_live_board"] = true;
        QCoro::Task<Json> request = m_client->functions().invoke(QStringLiteral("hangup-call"), std::move(body));
        const Json reply = co_await std::move(request);
        // Success is a reply without an error text; nothing else in it is read.
        if (const auto error = FunctionReply::errorText(reply)) {
            throw AppFailure(*error);
        }
    });
}

}  // namespace zelmo
