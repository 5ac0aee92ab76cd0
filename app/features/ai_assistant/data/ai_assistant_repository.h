#pragma once

#include "features/ai_assistant/domain/conversation_ai.h"

#include "base/clock.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

// The automated analysis of recorded calls. forCall turns every failure into AppFailure; the other
// operations pass backend and edge-function errors on as the client raised them and throw AppFailure
// only for their own checks ("Not authenticated", a reply's "error").
class AiAssistantRepository {
public:
    explicit AiAssistantRepository(supabase::SupabaseClient& client, Clock& clock = Clock::system())
        : m_client(client), m_clock(clock) {}

    // The call's analysis with its topics and action items, or none when it has none yet.
    QCoro::Task<std::optional<ConversationAi>> forCall(QString callLogId);
    // Starts a missing or failed analysis of the call (the backend leaves one in progress or finished
    // as it is).
    QCoro::Task<> processCall(QString callLogId);
    // Confirms the result unchanged, by the signed-in user.
    QCoro::Task<> markReviewed(QString analysisId);
    // Replaces five results with the reviewer's texts (trimmed; the priority also lower-cased; an
    // empty text stays empty) and keeps them as the row's "human_corrections", in one update.
    QCoro::Task<> review(ConversationAi analysis, QString summary, QString disposition, QString outcome,
                         QString sentiment, QString priority);

private:
    // The signed-in user's id; throws AppFailure "Not authenticated" without one.
    QString signedInUser() const;
    QCoro::Task<> update(QString analysisId, Json values);
    QString now() const;

    supabase::SupabaseClient& m_client;
    Clock& m_clock;
};

}  // namespace zelmo
