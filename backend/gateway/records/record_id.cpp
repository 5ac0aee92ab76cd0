/*
 * Reads record ids out of request bodies and builds the shared "not found" failure, so every
 * refusal of an id here looks alike.
 */
#include "records/record_id.h"

#include "calls/call_request.h"

namespace zelmo::gateway {

FunctionFailure RecordId::notFound(const QString& kind) {
    return FunctionFailure(404, "not_found", QStringLiteral("%1 not found.").arg(kind));
}

QString RecordId::from(const Json& body, const char* key, const QString& kind) {
    const auto it = body.find(key);
    const QString id = it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    if (!CallRequest::isUuid(id)) {
        throw notFound(kind);
    }
    // One spelling per id matters where it becomes part of an object name, as in
    // RecordingStore::storeFetched.
    return id.toLower();
}

}  // namespace zelmo::gateway
