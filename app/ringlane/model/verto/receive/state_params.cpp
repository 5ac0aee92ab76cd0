#include "ringlane/model/verto/receive/state_params.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

StateParams StateParams::fromJson(const Json& json) {
    JsonReader::requireObject(json, "params");
    return StateParams{JsonReader::text(json, "state"), JsonReader::text(json, "call_report_id")};
}

Json StateParams::toJson() const {
    Json json;
    json["state"] = state ? Json(state->toStdString()) : Json(nullptr);
    if (callReportId) {
        json["call_report_id"] = callReportId->toStdString();
    }
    return json;
}

}  // namespace zelmo::ringlane
