/*
 * Turns the JSON parameters of an incoming invite into a call record. The dialog block is
 * mandatory and at() throws without it, while an absent text field becomes an empty string. The
 * client state is kept as received and also opened up to look for the caller's own call id.
 */
#include "telephony_sim/sim_call_record.h"

#include <QByteArray>

namespace zelmo::telsim {

SimCallRecord SimCallRecord::fromInvite(const Json& params) {
    SimCallRecord record;
    const Json& dialog = params.at("dialogParams");
    record.callId = QString::fromStdString(dialog.value("callID", std::string()));
    record.destinationNumber = QString::fromStdString(dialog.value("destination_number", std::string()));
    record.localSdp = QString::fromStdString(params.value("sdp", std::string()));
    record.callerIdNumber = QString::fromStdString(dialog.value("caller_id_number", std::string()));
    const std::string state = dialog.value("clientState", std::string());
    if (!state.empty()) {
        record.clientState = QString::fromStdString(state);
    }
    // The state counts as base64-encoded JSON only if each step holds. Bad base64, text that is
    // not JSON (parse is told not to throw), a non-object or a non-string id leaves clientCallId
    // as it was. An empty state decodes to empty text, which is not JSON either.
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(state), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) {
        const Json decodedState = Json::parse((*decoded).toStdString(), nullptr, false);
        if (decodedState.is_object() && decodedState.contains("client_call_id") &&
            decodedState["client_call_id"].is_string()) {
            record.clientCallId = QString::fromStdString(decodedState["client_call_id"].get<std::string>());
        }
    }
    return record;
}

}  // namespace zelmo::telsim
