/*
 * Decodes a server request frame into a ReceivedMessage and renders one back as JSON or as a line
 * of text. Decoding hands the same "params" object to several view types, so a filled view does
 * not tell what kind of request came in; callers have to look at method for that. Only the
 * assistant view depends on the method, and the dialog view on its own nested key.
 */
#include "ringlane/model/verto/receive/received_message.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

ReceivedMessage ReceivedMessage::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("request"));
    ReceivedMessage message;
    message.jsonrpc = row.text("jsonrpc");
    // The id is copied as raw JSON, so a number stays a number and a text stays a text. Without
    // the key it keeps its default, JSON null.
    if (const auto id = json.find("id"); id != json.end()) {
        message.id = *id;
    }
    message.method = row.text("method");
    if (const auto params = row.object("params")) {
        const Json& object = params->json();
        message.reattachedParams = ReattachedParams::fromJson(object);
        message.stateParams = StateParams::fromJson(object);
        message.inviteParams = IncomingInviteParams::fromJson(object);
        message.byeParams = ReceiveByeParams::fromJson(object);
        if (message.method == QStringLiteral("ai_conversation")) {
            message.aiConversationParams = AiConversationParams::fromJson(object);
        }
        // The dialog sits one level deeper than the other views, inside "params", and stays unset
        // when that key is absent.
        if (const auto dialog = params->object("dialogParams")) {
            message.dialogParams = DialogParams::fromJson(dialog->json());
        }
    }
    message.voiceSdkId = row.text("voice_sdk_id");
    return message;
}

Json ReceivedMessage::toJson() const {
    Json json;
    json["jsonrpc"] = jsonrpc ? Json(jsonrpc->toStdString()) : Json(nullptr);
    json["id"] = id;
    json["method"] = method ? Json(method->toStdString()) : Json(nullptr);
    // The views share one key, so each one that is set replaces the one before it and the last
    // supplies "params".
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
    // One arg call with all five texts fills the markers in a single pass, so a "%1" inside a
    // received value is not expanded.
    return QStringLiteral("Received Message: {jsonrpc: %1, id: %2 method: %3, reattachedParams: %4, stateParams: %5}")
        .arg(jsonrpc.value_or(null), QString::fromStdString(id.dump()), method.value_or(null),
             reattachedParams ? QString::fromStdString(reattachedParams->toJson().dump()) : null,
             stateParams ? stateParams->toString() : null);
}

}  // namespace zelmo::ringlane
