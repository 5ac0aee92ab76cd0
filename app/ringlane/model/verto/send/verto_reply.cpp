/*
 * Wraps the result a subclass supplies in the JSON-RPC 2.0 envelope and serialises it as compact
 * text.
 */
#include "ringlane/model/verto/send/verto_reply.h"

namespace zelmo::ringlane {

Json VertoReply::toJson() const {
    Json json;
    json["jsonrpc"] = "2.0";
    json["id"] = m_requestId;
    json["result"] = result();
    return json;
}

QString VertoReply::encode() const {
    return QString::fromStdString(toJson().dump());
}

}  // namespace zelmo::ringlane
