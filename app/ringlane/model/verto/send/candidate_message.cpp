/*
 * Builds the body that announces one local ICE candidate, naming its call by id alone.
 */
#include "ringlane/model/verto/send/candidate_message.h"

namespace zelmo::ringlane {

Json CandidateMessage::params() const {
    Json json;
    json["dialogParams"] = Json{{"callID", m_params.callId.toStdString()}};
    json["candidate"] = m_params.candidate.toStdString();
    // The defaults apply only to unset values; an empty but set mid is sent as it is.
    json["sdpMid"] = m_params.sdpMid.value_or(QStringLiteral("0")).toStdString();
    json["sdpMLineIndex"] = m_params.sdpMLineIndex.value_or(0);
    return json;
}

}  // namespace zelmo::ringlane
