/*
 * Feeds a listener with a user's recent calls by querying once, then opening a table stream whose
 * events only count up m_pending. drain() turns that count into one query after another, and
 * m_querying keeps a second loop from starting. Queries can outlast the object, so they share the
 * m_alive flag with it.
 */
#include "features/calls/data/call_history_watch.h"

#include "supabase/table_stream.h"

namespace zelmo {

CallHistoryWatch::CallHistoryWatch(CallRepository repository, supabase::SupabaseClient& client, QString userId,
                                   CallRepository::ListListener onData, CallRepository::ErrorListener onError)
    : m_repository(repository),
      m_client(client),
      m_userId(std::move(userId)),
      m_onData(std::move(onData)),
      m_onError(std::move(onError)) {
    start();
}

CallHistoryWatch::~CallHistoryWatch() {
    *m_alive = false;
    m_stream.reset();
}

QCoro::Task<> CallHistoryWatch::start() {
    QCoro::Task<bool> first = emitLatest();
    const bool going = co_await std::move(first);
    // False can mean the watch is destroyed, so no member may be touched after it.
    if (!going) {
        co_return;
    }
    // Cleared before the stream opens; otherwise events would be counted but never drained.
    m_querying = false;
    supabase::StreamOptions options;
    options.table = QStringLiteral("call_logs");
    options.equals = std::make_pair(QStringLiteral("user_id"), supabase::FilterValue(m_userId));
    options.orderBy = QStringLiteral("started_at");
    options.limit = CallRepository::kRecentLimit;
    // The rows the stream carries are not used: they lack the names, and the query reads them anyway.
    m_stream = m_client.stream(
        std::move(options),
        [this](const Json&) {
            ++m_pending;
            if (!m_querying) {
                drain();
            }
        },
        [this](std::exception_ptr error) { fail(std::move(error)); });
}

QCoro::Task<> CallHistoryWatch::drain() {
    m_querying = true;
    // Three changes during one query leave m_pending at 3, so three more queries follow.
    while (m_pending > 0) {
        --m_pending;
        QCoro::Task<bool> next = emitLatest();
        const bool going = co_await std::move(next);
        if (!going) {
            co_return;
        }
    }
    m_querying = false;
}

QCoro::Task<bool> CallHistoryWatch::emitLatest() {
    // Copied into the coroutine frame, because the members may be gone once the query returns.
    const auto alive = m_alive;
    std::vector<CallLog> calls;
    std::exception_ptr error;
    try {
        CallHistoryQuery query;
        query.limit = CallRepository::kRecentLimit;
        QCoro::Task<std::vector<CallLog>> read = m_repository.history(m_userId, query);
        calls = co_await std::move(read);
    } catch (...) {
        error = std::current_exception();
    }
    if (!*alive || m_ended) {
        co_return false;
    }
    if (error) {
        fail(error);
        co_return false;
    }
    m_onData(std::move(calls));
    // The listener may have ended the feed, so both flags are looked at again.
    const bool going = *alive && !m_ended;
    co_return going;
}

void CallHistoryWatch::fail(std::exception_ptr error) {
    if (m_ended) {
        return;
    }
    // Set before the listener runs, so a second error or a query still in flight reports nothing.
    m_ended = true;
    if (m_stream) {
        m_stream->cancel();
    }
    m_onError(std::move(error));
}

}  // namespace zelmo
