#include "telephony_sim/sim_call_record.h"

#include <QByteArray>

namespace zelmo::telsim {

SimCallRecord SimCallRecord::fromInvite(const Json& params) {
    SimCallRecord record;
    const Json& dialog = params.at("dialogParams");
    record.callId = QString::fromStdString(dialog.value("callID", std::string()));
    record.destinationNumber = QString::fromStdString(dialog.value("destination_number", std::string()));
    record.callerIdNumber = QString::fromStdString(dialog.value("caller_id_number", std::string()));
    record.localSdp = QString::fromStdString(params.value("sdp", std::string()));
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(dialog.value("clientState", std::string())), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) {
        const Json state = Json::parse((*decoded).toStdString(), nullptr, false);
        if (state.is_object() && state.contains("client_call_id") && state["client_call_id"].is_string()) {
            record.clientCallId = QString::fromStdString(state["client_call_id"].get<std::string>());
        }
    }
    return record;
}

}  // namespace zelmo::telsim
