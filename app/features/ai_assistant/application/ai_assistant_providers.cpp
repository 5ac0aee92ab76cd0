/*
 * Provides the AI assistant's repository and, keyed by call log id, an asynchronous lookup of one
 * call's analysis, which may come back empty. The lookup goes through the provided repository.
 */
#include "features/ai_assistant/application/ai_assistant_providers.h"

#include "shared/providers/app_clock_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {

const state::Provider<std::shared_ptr<AiAssistantRepository>> aiAssistantRepositoryProvider{
    "aiAssistantRepository", [](state::Ref& ref) {
        return std::make_shared<AiAssistantRepository>(*ref.watch(sessionClientProvider), *ref.read(appClockProvider));
    }};

const state::FutureProviderFamily<std::optional<ConversationAi>, QString> callAiAnalysisProvider{
    "callAiAnalysis",
    [](state::Ref& ref, QString callLogId) -> QCoro::Task<std::optional<ConversationAi>> {
        // This local shared pointer lives in the coroutine's frame, keeping the repository alive
        // until the awaited read ends.
        const std::shared_ptr<AiAssistantRepository> repository = ref.watch(aiAssistantRepositoryProvider);
        QCoro::Task<std::optional<ConversationAi>> read = repository->forCall(callLogId);
        co_return co_await std::move(read);
    },
    state::autoDispose};

}  // namespace zelmo
