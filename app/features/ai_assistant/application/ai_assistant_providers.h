#pragma once

#include "features/ai_assistant/data/ai_assistant_repository.h"
#include "features/ai_assistant/domain/conversation_ai.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmo {

// Made again only when the backend client changes.
extern const state::Provider<std::shared_ptr<AiAssistantRepository>> aiAssistantRepositoryProvider;

// The analysis of the call with this call-log id, or none. Released as soon as nothing watches it, so
// each opening of the analysis dialog reads afresh; invalidate it after a change.
extern const state::FutureProviderFamily<std::optional<ConversationAi>, QString> callAiAnalysisProvider;

}  // namespace zelmo
