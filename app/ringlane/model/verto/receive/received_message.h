#pragma once

#include "ringlane/model/verto/receive/ai_conversation_params.h"
#include "ringlane/model/verto/receive/incoming_invite_params.h"
#include "ringlane/model/verto/receive/reattached_params.h"
#include "ringlane/model/verto/receive/receive_bye_params.h"
#include "ringlane/model/verto/receive/state_params.h"
#include "ringlane/model/verto/send/dialog_params.h"

namespace zelmo::ringlane {

// A request of the server. The one "params" object is read as every view, so each view's keys
// must have their types whatever the method.
struct ReceivedMessage {
    std::optional<QString> jsonrpc;
    Json id;  // echoed unchanged in replies
    std::optional<QString> method;
    std::optional<ReattachedParams> reattachedParams;
    std::optional<StateParams> stateParams;
    std::optional<IncomingInviteParams> inviteParams;
    std::optional<DialogParams> dialogParams;
    std::optional<ReceiveByeParams> byeParams;
    std::optional<AiConversationParams> aiConversationParams;
    std::optional<QString> voiceSdkId;

    static ReceivedMessage fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;
};

}  // namespace zelmo::ringlane
