#include "ringlane/model/verto/receive/received_result.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {
namespace {

Json resultParamsJson(const ResultParams& result) {
    return Json{{"params", result.params ? result.params->toJson() : Json(nullptr)}};
}

}  // namespace

ReceivedResult ReceivedResult::fromJson(const Json& json) {
    JsonReader::requireObject(json, "reply");
    ReceivedResult result;
    result.jsonrpc = JsonReader::text(json, "jsonrpc");
    result.id = JsonReader::text(json, "id");
    JsonReader::text(json, "sessid");
    if (const Json* body = JsonReader::object(json, "result")) {
        ResultParams params;
        if (const Json* state = JsonReader::object(*body, "params")) {
            params.params = StateParams::fromJson(*state);
        }
        result.resultParams = std::move(params);
    }
    if (const Json* error = JsonReader::object(json, "error")) {
        result.error = TelnyxSocketError::fromJson(*error);
    }
    return result;
}

Json ReceivedResult::toJson() const {
    Json json;
    json["jsonrpc"] = jsonrpc ? Json(jsonrpc->toStdString()) : Json(nullptr);
    json["id"] = id ? Json(id->toStdString()) : Json(nullptr);
    if (resultParams) {
        json["params"] = resultParamsJson(*resultParams);
    }
    return json;
}

QString ReceivedResult::toString() const {
    const Json params = resultParams ? resultParamsJson(*resultParams) : Json(nullptr);
    return QStringLiteral("Received Message: {jsonrpc: %1, id: %2, stateParams: %3}")
        .arg(jsonrpc.value_or(QStringLiteral("null")), id.value_or(QStringLiteral("null")),
             QString::fromStdString(params.dump()));
}

}  // namespace zelmo::ringlane
