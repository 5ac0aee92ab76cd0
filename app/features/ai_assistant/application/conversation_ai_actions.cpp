/*
 * Sends a request for a call's analysis, or a confirmation of it, and then invalidates that call's
 * reading so that watchers fetch it again. An exception from the awaited write leaves the
 * coroutine before the invalidation, so the old reading stays.
 */
#include "features/ai_assistant/application/conversation_ai_actions.h"

#include "features/ai_assistant/application/ai_assistant_providers.h"

#include <memory>

namespace zelmo {

QCoro::Task<> requestCallAnalysis(state::ProviderContainer& container, QString callLogId) {
    const std::shared_ptr<AiAssistantRepository> repository = container.read(aiAssistantRepositoryProvider);
    QCoro::Task<> request = repository->processCall(callLogId);
    co_await std::move(request);
    container.invalidate(callAiAnalysisProvider(callLogId));
}

QCoro::Task<> markCallAnalysisReviewed(state::ProviderContainer& container, QString callLogId, QString analysisId) {
    const std::shared_ptr<AiAssistantRepository> repository = container.read(aiAssistantRepositoryProvider);
    QCoro::Task<> marking = repository->markReviewed(analysisId);
    co_await std::move(marking);
    container.invalidate(callAiAnalysisProvider(callLogId));
}

}  // namespace zelmo
