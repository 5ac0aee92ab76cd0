/*
 * Supplies other features with a function that opens the analysis dialog.
 */
#include "features/ai_assistant/application/conversation_ai_opener_provider.h"

#include "features/ai_assistant/presentation/conversation_ai_dialog.h"

#include "state/provider_container.h"

namespace zelmo {

const state::Provider<ConversationAiOpener> conversationAiOpenerProvider{
    "conversationAiOpener", [](state::Ref& ref) -> ConversationAiOpener {
        // The opener is called after this build has returned, so it keeps the container's address
        // and not ref; the container must outlive it.
        state::ProviderContainer* container = &ref.container();
        return [container](QWidget* context, QString callLogId, QString caption) {
            return ConversationAiDialog::show(context, *container, std::move(callLogId), std::move(caption));
        };
    }};

}  // namespace zelmo
