/*
 * Builds the body shared by hold, unhold and media updates.
 */
#include "ringlane/model/verto/send/modify_message.h"

namespace zelmo::ringlane {

Json ModifyMessage::params() const {
    Json json;
    json["action"] = m_params.action.toStdString();
    json["dialogParams"] = m_params.dialogParams.toJson();
    json["sessid"] = m_params.sessid.toStdString();
    // Without a description the key is left out, not sent as null.
    if (m_params.sdp) {
        json["sdp"] = m_params.sdp->toStdString();
    }
    return json;
}

}  // namespace zelmo::ringlane
