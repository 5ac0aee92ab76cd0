/*
 * Converts the gateway state object between JSON and StateParams, for requests as well as replies.
 */
#include "ringlane/model/verto/receive/state_params.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

StateParams StateParams::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("params"));
    return StateParams{row.text("state"), row.text("call_report_id")};
}

Json StateParams::toJson() const {
    Json json;
    json["state"] = state ? Json(state->toStdString()) : Json(nullptr);
    // An unset report id leaves its key out, whereas an unset state is written as null.
    if (callReportId) {
        json["call_report_id"] = callReportId->toStdString();
    }
    return json;
}

}  // namespace zelmo::ringlane
