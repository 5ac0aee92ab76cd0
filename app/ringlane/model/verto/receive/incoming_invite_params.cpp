#include "ringlane/model/verto/receive/incoming_invite_params.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {
namespace {

Json textOrNull(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

}  // namespace

IncomingInviteParams IncomingInviteParams::fromJson(const Json& json) {
    IncomingInviteParams params;
    params.callID = JsonReader::text(json, "callID");
    if (const Json* variables = JsonReader::object(json, "variables")) {
        params.variables = Variables::fromJson(*variables);
    }
    params.sdp = JsonReader::text(json, "sdp");
    params.callerIdName = JsonReader::text(json, "caller_id_name");
    params.callerIdNumber = JsonReader::text(json, "caller_id_number");
    params.calleeIdName = JsonReader::text(json, "callee_id_name");
    params.calleeIdNumber = JsonReader::text(json, "callee_id_number");
    params.telnyxSessionId = JsonReader::text(json, "telnyx_session_id");
    params.telnyxLegId = JsonReader::text(json, "telnyx_leg_id");
    params.displayDirection = JsonReader::text(json, "display_direction");
    params.telnyxCallControlId = JsonReader::text(json, "telnyx_call_control_id");
    return params;
}

Json IncomingInviteParams::toJson() const {
    Json json;
    json["callID"] = textOrNull(callID);
    if (variables) {
        json["variables"] = variables->toJson();
    }
    json["sdp"] = textOrNull(sdp);
    json["caller_id_name"] = textOrNull(callerIdName);
    json["caller_id_number"] = textOrNull(callerIdNumber);
    json["callee_id_name"] = textOrNull(calleeIdName);
    json["callee_id_number"] = textOrNull(calleeIdNumber);
    json["telnyx_session_id"] = textOrNull(telnyxSessionId);
    json["telnyx_leg_id"] = textOrNull(telnyxLegId);
    json["display_direction"] = textOrNull(displayDirection);
    json["telnyx_call_control_id"] = textOrNull(telnyxCallControlId);
    return json;
}

}  // namespace zelmo::ringlane
