/*
 * Builds the attach-calls request, replacing the envelope layout of the base class with its own.
 */
#include "ringlane/model/verto/send/attach_call_message.h"

namespace zelmo::ringlane {

Json AttachCallMessage::toJson() const {
    Json json;
    // The id still comes from the base class; only the order in which the keys are set differs.
    json["method"] = method().toStdString();
    json["id"] = id().toStdString();
    json["params"] = params();
    json["jsonrpc"] = "2.0";
    return json;
}

Json AttachCallMessage::params() const {
    Json variables;
    variables["push_notification_environment"] = "production";
    variables["push_notification_provider"] = "ios";
    return Json{{"userVariables", std::move(variables)}};
}

}  // namespace zelmo::ringlane
