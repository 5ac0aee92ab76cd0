/*
 * Maps call params between JSON and the struct, key by key. The spelling of the keys is mixed,
 * "callID" beside "caller_id_name", and must match in both directions. Nested variables are handed
 * to their own type for reading and writing.
 */
#include "ringlane/model/verto/receive/incoming_invite_params.h"

#include "core/data/json_values.h"
#include "core/data/row_reader.h"

namespace zelmo::ringlane {

IncomingInviteParams IncomingInviteParams::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("params"));
    IncomingInviteParams params;
    params.callID = row.text("callID");
    // Without a "variables" object the field stays unset, which toJson() relies on to leave the
    // key out.
    if (const auto variables = row.object("variables")) {
        params.variables = Variables::fromJson(variables->json());
    }
    params.sdp = row.text("sdp");
    params.callerIdName = row.text("caller_id_name");
    params.callerIdNumber = row.text("caller_id_number");
    params.calleeIdName = row.text("callee_id_name");
    params.calleeIdNumber = row.text("callee_id_number");
    params.telnyxSessionId = row.text("telnyx_session_id");
    params.telnyxLegId = row.text("telnyx_leg_id");
    params.displayDirection = row.text("display_direction");
    params.telnyxCallControlId = row.text("telnyx_call_control_id");
    return params;
}

// Every text key is written even when its field is unset, so a reader finds the same keys each
// time; only "variables" may be missing. A new field needs a line here and in fromJson().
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
