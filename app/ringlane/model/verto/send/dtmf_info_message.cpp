/*
 * Builds the body of a DTMF request from the dialog, the digits and the session id.
 */
#include "ringlane/model/verto/send/dtmf_info_message.h"

namespace zelmo::ringlane {

Json DtmfInfoMessage::params() const {
    Json json;
    json["dialogParams"] = m_params.dialogParams.toJson();
    json["dtmf"] = m_params.dtmf.toStdString();
    json["sessid"] = m_params.sessid.toStdString();
    return json;
}

}  // namespace zelmo::ringlane
