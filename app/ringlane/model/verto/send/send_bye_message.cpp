/*
 * Chooses the hang-up cause from the call's state and lays it out with the call and session ids as
 * the request's parameters.
 */
#include "ringlane/model/verto/send/send_bye_message.h"

namespace zelmo::ringlane {

SendByeMessage SendByeMessage::forState(QString callId, QString sessid, CallState state) {
    // Text and code are chosen together: ringing gives USER_BUSY with 17, any other state
    // NORMAL_CLEARING with 16.
    const bool ringing = state == CallState::ringing;
    return SendByeMessage(SendByeParams{ringing ? QStringLiteral("USER_BUSY") : QStringLiteral("NORMAL_CLEARING"),
                                        ringing ? 17 : 16, std::move(callId), std::move(sessid)});
}

Json SendByeMessage::params() const {
    Json json;
    json["cause"] = m_params.cause.toStdString();
    json["causeCode"] = m_params.causeCode;
    json["dialogParams"] = Json{{"callId", m_params.callId.toStdString()}};
    json["sessid"] = m_params.sessid.toStdString();
    return json;
}

}  // namespace zelmo::ringlane
