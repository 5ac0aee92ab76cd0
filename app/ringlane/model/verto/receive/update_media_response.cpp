/*
 * Converts the answer to a media update between JSON and UpdateMediaResponse. The action, call id
 * and description are read as required texts, the session id and hold state as optional ones.
 */
#include "ringlane/model/verto/receive/update_media_response.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

UpdateMediaResponse UpdateMediaResponse::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("result"));
    return UpdateMediaResponse{row.requiredText("action"), row.requiredText("callID"), row.requiredText("sdp"),
                               row.text("sessid"), row.text("holdState")};
}

Json UpdateMediaResponse::toJson() const {
    Json json;
    json["action"] = action.toStdString();
    json["callID"] = callID.toStdString();
    json["sdp"] = sdp.toStdString();
    // Both optional keys are left out when unset, not written as null.
    if (sessid) {
        json["sessid"] = sessid->toStdString();
    }
    if (holdState) {
        json["holdState"] = holdState->toStdString();
    }
    return json;
}

QString UpdateMediaResponse::toString() const {
    // Only the length of the description is printed, not its text. The size needs an arg call of
    // its own because the multi-argument form takes strings only; each call fills the lowest
    // markers still left.
    return QStringLiteral("UpdateMediaResponse(action: %1, callID: %2, sdp: %3 chars, sessid: %4, holdState: %5)")
        .arg(action, callID)
        .arg(sdp.size())
        .arg(sessid.value_or(QStringLiteral("null")), holdState.value_or(QStringLiteral("null")));
}

}  // namespace zelmo::ringlane
