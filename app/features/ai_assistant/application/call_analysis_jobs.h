#pragma once

#include "features/ai_assistant/domain/conversation_ai.h"
#include "features/auth/application/session_job.h"

#include <QString>

namespace zelmo {

// What the analysis dialog asks of the backend about one recorded call. Each job writes, then reads the
// call's analysis again.

// Starts (or starts again) the analysis of the call with this call-log id.
class CallAnalysisRequest final : public SessionJobOf<void> {
public:
    CallAnalysisRequest(state::ProviderContainer& container, ActionReporter reporter, QString callLogId);

private:
    QCoro::Task<> run() override;

    QString m_callLogId;
};

// Marks the call's analysis as reviewed by the signed-in user.
class CallAnalysisMarkReviewed final : public SessionJobOf<void> {
public:
    CallAnalysisMarkReviewed(state::ProviderContainer& container, ActionReporter reporter, QString callLogId,
                             QString analysisId);

private:
    QCoro::Task<> run() override;

    QString m_callLogId;
    QString m_analysisId;
};

// Stores a person's corrections of the analysis, which marks it reviewed.
class CallAnalysisReview final : public SessionJobOf<void> {
public:
    struct Corrections {
        QString summary;
        QString disposition;
        QString outcome;
        QString sentiment;
        QString priority;
    };

    CallAnalysisReview(state::ProviderContainer& container, ActionReporter reporter, QString callLogId,
                       ConversationAi analysis, Corrections corrections);

private:
    QCoro::Task<> run() override;

    QString m_callLogId;
    ConversationAi m_analysis;
    Corrections m_corrections;
};

}  // namespace zelmo
