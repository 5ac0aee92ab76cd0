#pragma once

#include "base/clock.h"
#include "features/sms/domain/sms_message.h"
#include "features/sms/presentation/sms_history_filter.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

namespace supabase {
class SupabaseClient;
}

// The SMS history's reads: the messages the user may see across every conversation, and the
// total cost of all of them. No filter by user: the backend's row rules decide what each user gets.
// Every failure leaves as an AppFailure.
class SmsHistoryReader {
public:
    static constexpr const char* kSelect =
        "id, thread_id, direction, from_number, to_number, body, media_urls, status, error_message, segments, cost, "
        "scheduled_for, sent_at, delivered_at, created_at, agent:profiles!sms_logs_user_id_fkey(full_name)";

    // `client` and `clock` must outlive the reader and every read it starts.
    explicit SmsHistoryReader(supabase::SupabaseClient* client, const Clock& clock = Clock::system())
        : m_client(client), m_clock(&clock) {}

    // Every message the filter selects, newest first. A search looks for its text in both numbers and the body.
    QCoro::Task<std::vector<SmsMessage>> messages(SmsHistoryFilter filter, QString search) const;
    // A reply that is no number is read from its text, and as 0 when that is no number either.
    QCoro::Task<double> costTotal() const;

    // The like pattern a search matches with, or none for a blank search. Commas become spaces (a
    // comma cannot be part of a number or a word searched for); "%" and "_" stay wildcards; every
    // other character, a backslash or a star included, matches itself.
    static std::optional<QString> searchPattern(const QString& search);

private:
    supabase::SupabaseClient* m_client;
    const Clock* m_clock;
};

}  // namespace zelmo
