/*
 * Turns a call summary into the JSON head of a call report, writing the call id, direction, state
 * and SDK version even when they are empty.
 */
#include "ringlane/utils/stats/call_summary.h"

namespace zelmo::ringlane {
namespace {

void putText(Json& object, const char* key, const std::optional<QString>& value) {
    if (value && !value->isEmpty()) {
        object[key] = value->toStdString();
    }
}

}  // namespace

Json CallSummary::toJson() const {
    Json json;
    json["callId"] = callId.toStdString();
    putText(json, "destinationNumber", destinationNumber);
    putText(json, "callerNumber", callerNumber);
    json["direction"] = direction.toStdString();
    json["state"] = state.toStdString();
    // Only an absent duration is left out; 0 seconds is still written, whereas an empty text
    // counts as absent.
    if (durationSeconds) {
        json["durationSeconds"] = *durationSeconds;
    }
    putText(json, "voiceSdkId", voiceSdkId);
    json["sdkVersion"] = sdkVersion.toStdString();
    putText(json, "startTimestamp", startTimestamp);
    putText(json, "endTimestamp", endTimestamp);
    return json;
}

}  // namespace zelmo::ringlane
