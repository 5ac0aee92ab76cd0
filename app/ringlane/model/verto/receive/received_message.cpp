#include "ringlane/model/verto/receive/received_message.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

ReceivedMessage ReceivedMessage::fromJson(const Json& json) {
    JsonReader::requireObject(json, "request");
    ReceivedMessage message;
    message.jsonrpc = JsonReader::text(json, "jsonrpc");
    if (const auto id = json.find("id"); id != json.end()) {
        message.id = *id;
    }
    message.method = JsonReader::text(json, "method");
    if (const Json* params = JsonReader::object(json, "params")) {
        message.reattachedParams = ReattachedParams::fromJson(*params);
        message.stateParams = StateParams::fromJson(*params);
        message.inviteParams = IncomingInviteParams::fromJson(*params);
        message.byeParams = ReceiveByeParams::fromJson(*params);
        if (message.method == QStringLiteral("ai_conversation")) {
            message.aiConversationParams = AiConversationParams::fromJson(*params);
        }
        if (const Json* dialog = JsonReader::object(*params, "dialogParams")) {
            message.dialogParams = DialogParams::fromJson(*dialog);
        }
    }
    message.voiceSdkId = JsonReader::text(json, "voice_sdk_id");
    return message;
}

Json ReceivedMessage::toJson() const {
    Json json;
    json["jsonrpc"] = jsonrpc ? Json(jsonrpc->toStdString()) : Json(nullptr);
    json["id"] = id;
    json["method"] = method ? Json(method->toStdString()) : Json(nullptr);
    std::optional<Json> params;
    if (reattachedParams) params = reattachedParams->toJson();
    if (stateParams) params = stateParams->toJson();
    if (inviteParams) params = inviteParams->toJson();
    if (byeParams) params = byeParams->toJson();
    if (aiConversationParams) params = aiConversationParams->toJson();
    if (params) {
        json["params"] = std::move(*params);
    }
    if (dialogParams) {
        json["dialogParams"] = dialogParams->toJson();
    }
    return json;
}

QString ReceivedMessage::toString() const {
    const QString null = QStringLiteral("null");
    return QStringLiteral("Received Message: {jsonrpc: %1, id: %2 method: %3, reattachedParams: %4, stateParams: %5}")
        .arg(jsonrpc.value_or(null), QString::fromStdString(id.dump()), method.value_or(null),
             reattachedParams ? QString::fromStdString(reattachedParams->toJson().dump()) : null,
             stateParams ? stateParams->toString() : null);
}

}  // namespace zelmo::ringlane
