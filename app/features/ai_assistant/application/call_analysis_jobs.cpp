/*
 * Writes one change to a recorded call's analysis through the repository, then invalidates the
 * reading kept for that call so that whoever watches it gets the new row. The jobs share that
 * shape: the write is awaited inside step(), and the invalidation follows it. If the awaited step
 * throws, run() ends there and the reading is left as it is.
 */
#include "features/ai_assistant/application/call_analysis_jobs.h"

#include "features/ai_assistant/application/ai_assistant_providers.h"

#include "state/provider_container.h"

namespace zelmo {

CallAnalysisRequest::CallAnalysisRequest(state::ProviderContainer& container, ActionReporter reporter, QString callLogId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Asking for the call's analysis")),
      m_callLogId(std::move(callLogId)) {}

QCoro::Task<> CallAnalysisRequest::run() {
    // Holding the shared_ptr in the coroutine keeps this repository alive across the await, even
    // if the provider makes a new one meanwhile.
    const std::shared_ptr<AiAssistantRepository> repository = container().read(aiAssistantRepositoryProvider);
    co_await step(repository->processCall(m_callLogId));
    container().invalidate(callAiAnalysisProvider(m_callLogId));
}

CallAnalysisMarkReviewed::CallAnalysisMarkReviewed(state::ProviderContainer& container, ActionReporter reporter,
                                                   QString callLogId, QString analysisId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Marking the analysis reviewed")),
      m_callLogId(std::move(callLogId)), m_analysisId(std::move(analysisId)) {}

QCoro::Task<> CallAnalysisMarkReviewed::run() {
    const std::shared_ptr<AiAssistantRepository> repository = container().read(aiAssistantRepositoryProvider);
    co_await step(repository->markReviewed(m_analysisId));
    // The write goes by analysis id but the reading is keyed by call-log id, so the job carries
    // both.
    container().invalidate(callAiAnalysisProvider(m_callLogId));
}

CallAnalysisReview::CallAnalysisReview(state::ProviderContainer& container, ActionReporter reporter, QString callLogId,
                                       ConversationAi analysis, Corrections corrections)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the review")), m_callLogId(std::move(callLogId)),
      m_analysis(std::move(analysis)), m_corrections(std::move(corrections)) {}

QCoro::Task<> CallAnalysisReview::run() {
    const std::shared_ptr<AiAssistantRepository> repository = container().read(aiAssistantRepositoryProvider);
    // The reviewer's five texts travel beside the analysis they correct; the repository takes the
    // row's id from the latter.
    co_await step(repository->review(m_analysis, m_corrections.summary, m_corrections.disposition, m_corrections.outcome,
                                     m_corrections.sentiment, m_corrections.priority));
    container().invalidate(callAiAnalysisProvider(m_callLogId));
}

}  // namespace zelmo
