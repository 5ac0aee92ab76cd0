#pragma once

#include "state/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

namespace zelmo {

// Opens the analysis of the recorded call with this call-log id over `context`, under `caption`;
// completes when it closes.
using ConversationAiOpener = std::function<QCoro::Task<>(QWidget* context, QString callLogId, QString caption)>;

// How other features open a call's analysis: this feature's dialog.
extern const state::Provider<ConversationAiOpener> conversationAiOpenerProvider;

}  // namespace zelmo
