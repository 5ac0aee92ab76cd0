/*
 * Builds the invite, answer and attach requests, which share one body and differ in method name.
 */
#include "ringlane/model/verto/send/invite_answer_message.h"

namespace zelmo::ringlane {

QString InviteAnswerMessage::method() const {
    switch (m_kind) {
    case Kind::invite: return QStringLiteral("telnyx_rtc.invite");
    case Kind::answer: return QStringLiteral("telnyx_rtc.answer");
    // Leaves the switch for the final return, which also catches a Kind added later without a case
    // of its own.
    case Kind::attach: break;
    }
    return QStringLiteral("telnyx_rtc.attach");
}

Json InviteAnswerMessage::params() const {
    Json json;
    json["dialogParams"] = m_params.dialogParams.toJson();
    json["sdp"] = m_params.sdp.toStdString();
    json["sessid"] = m_params.sessid.toStdString();
    json["User-Agent"] = clientTag().toStdString();
    json["trickle"] = m_params.trickle;
    // The key is left out when no token is set, while "trickle" is always written.
    if (m_params.answeredDeviceToken) {
        json["answered_device_token"] = m_params.answeredDeviceToken->toStdString();
    }
    return json;
}

}  // namespace zelmo::ringlane
