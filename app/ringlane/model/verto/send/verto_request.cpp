/*
 * Puts a subclass's method and parameters into the JSON-RPC 2.0 envelope, and supplies the request
 * ids and the client's version tag.
 */
#include "ringlane/model/verto/send/verto_request.h"

#include <QUuid>

namespace zelmo::ringlane {

Json VertoRequest::toJson() const {
    Json json;
    json["id"] = m_id.toStdString();
    json["jsonrpc"] = "2.0";
    json["method"] = method().toStdString();
    json["params"] = params();
    return json;
}

// The id is fixed at construction, so encoding twice repeats it.
QString VertoRequest::encode() const {
    return QString::fromStdString(toJson().dump());
}

QString VertoRequest::clientTag() {
    return QStringLiteral("desktop-") + sdkVersion();
}

QString VertoRequest::sdkVersion() {
    return QStringLiteral("4.4.0");
}

QString VertoRequest::newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace zelmo::ringlane
