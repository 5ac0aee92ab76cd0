/*
 * Decodes a reply frame into either a gateway state or a socket error, and renders the state side
 * back as JSON or text. The result and error branches are read independently of each other, so
 * callers should test both optionals. The two renderers share resultParamsJson, which keeps their
 * nesting alike.
 */
#include "ringlane/model/verto/receive/received_result.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {
namespace {

Json resultParamsJson(const ResultParams& result) {
    return Json{{"params", result.params ? result.params->toJson() : Json(nullptr)}};
}

}  // namespace

ReceivedResult ReceivedResult::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("reply"));
    ReceivedResult result;
    result.jsonrpc = row.text("jsonrpc");
    result.id = row.text("id");
    // Read only so that its type is checked; the value is dropped.
    row.text("sessid");
    if (const auto body = row.object("result")) {
        // Filled even when the body has no "params", so an empty "result" object still differs
        // from a reply without one.
        ResultParams params;
        if (const auto state = body->object("params")) {
            params.params = StateParams::fromJson(state->json());
        }
        result.resultParams = std::move(params);
    }
    if (const auto error = row.object("error")) {
        result.error = TelnyxSocketError::fromJson(error->json());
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
