#pragma once

#include "base/clock.h"
#include "features/calls/data/call_history_query.h"
#include "features/calls/domain/call_history_totals.h"
#include "features/calls/domain/call_log.h"
#include "features/calls/domain/call_stats.h"
#include "features/calls/domain/call_status.h"
#include "features/calls/domain/recording.h"

#include "supabase/subscription.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace zelmo {

// Every backend access of the call screens: the filtered history, the live lists of calls in
// progress, the totals, the recordings with their playback links, and the forced end of a live call.
// The backend writes call logs and recordings; this only reads them and calls its functions. Every
// failure leaves as an AppFailure, except the events of watchActive (see there). Holds no state of
// its own: a copy is as good as the original, and an operation in flight does not need the
// repository to live on (only the client).
class CallRepository {
public:
    // The columns of a history row with the names of its contact, agent and booking.
    static constexpr const char* kHistorySelect =
        "id, telnyx_call_control_id, direction, from_number, to_number, status, started_at, answered_at, ended_at, "
        "duration_seconds, talk_time_seconds, is_recorded, recording_id, disposition, notes, hangup_cause, cost, "
        "contact_id, user_id, contact:contacts(full_name), agent:profiles!call_logs_user_id_fkey(full_name), "
        "bookings(reference)";
    static constexpr int kRecentLimit = 20;
    static constexpr int kLiveWindow = 200;

    using ListListener = std::function<void(std::vector<CallLog>)>;
    using ErrorListener = std::function<void(std::exception_ptr)>;

    // `client` and `clock` must outlive the repository, its copies and their subscriptions.
    explicit CallRepository(supabase::SupabaseClient* client, Clock& clock = Clock::system())
        : m_client(client), m_clock(&clock) {}

    // Newest first, every call past the server's row cap unless the query limits them; only the
    // user's calls when a user id is given.
    QCoro::Task<std::vector<CallLog>> history(std::optional<QString> userId, CallHistoryQuery query = {}) const;
    // The figures of every call history() gives for the same arguments, counted by the server.
    QCoro::Task<CallHistoryTotals> historyTotals(std::optional<QString> userId, CallHistoryQuery query = {}) const;

    // The user's latest kRecentLimit calls now, then again after every change to the user's call logs
    // (one query per change, never two at once). A failing query ends it with the AppFailure, a
    // failing table stream with its own error; nothing is reported after either, nor after the
    // subscription ends.
    supabase::Subscription watchHistory(QString userId, ListListener onData, ErrorListener onError) const;

    // The live calls among the latest kLiveWindow call logs, without names, on every change to them,
    // stale ringing dropped. A failing stream or a mistyped row arrives as an error event, unchanged;
    // a row error does not end the stream.
    supabase::Subscription watchActive(ListListener onData, ErrorListener onError) const;

    // Every live call with its names, newest first, stale ringing dropped; read page by page, so the
    // server's row cap never cuts it short.
    QCoro::Task<std::vector<CallLog>> activeWithDetail() const;

    // Totals of every call the user may read that started at or after `since`, over all pages.
    QCoro::Task<CallStats> statsSince(QDateTime since) const;

    // Every recording (only of the user's calls when a user id is given), newest first, narrowed on
    // this side to those whose call's numbers or names contain `search`.
    QCoro::Task<std::vector<Recording>> recordings(std::optional<QString> search = std::nullopt,
                                                   std::optional<QString> userId = std::nullopt) const;

    // A short-lived playback address of the recording.
    QCoro::Task<QString> recordingUrl(QString recordingId) const;

    // Ends a live call for a supervisor; the backend hangs it up, closes its log and audits it.
    QCoro::Task<> hangup(CallLog call) const;

private:
    supabase::SupabaseClient* m_client;
    Clock* m_clock;
};

}  // namespace zelmo
