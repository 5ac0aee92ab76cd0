#include "functions/functions_service.h"

#include "db/db_error.h"

namespace zelmo::gateway {

void FunctionsService::add(std::unique_ptr<EdgeFunction> function) {
    const QString name = function->name();
    m_functions[name] = std::move(function);
}

HttpReply FunctionsService::handle(const HttpRequest& request) {
    const auto it = m_functions.find(request.path.mid(1));
    if (it == m_functions.end()) {
        return EdgeFunction::error(404, "not_found", QStringLiteral("That function does not exist."));
    }
    if (request.method != QLatin1String("POST")) {
        return EdgeFunction::error(405, "method_not_allowed", QStringLiteral("Only POST is supported."));
    }
    const auto auth = m_authenticator.authenticate(request);
    if (!auth.identity) {
        return EdgeFunction::error(401, "invalid_jwt", QStringLiteral("Your session has expired. Sign in again."));
    }
    if (it->second->requiresUser() && auth.identity->userId().isEmpty()) {
        return EdgeFunction::error(401, "unauthorized", QStringLiteral("Your session has expired. Sign in again."));
    }
    Json body = Json::object();
    if (!request.body.trimmed().isEmpty()) {
        body = Json::parse(request.body.begin(), request.body.end(), nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            return EdgeFunction::error(400, "bad_request", QStringLiteral("The request body must be a JSON object."));
        }
    }
    try {
        return it->second->invoke(FunctionCall{request, *auth.identity, body});
    } catch (const DbError&) {
        return EdgeFunction::error(500, "internal", QStringLiteral("The server could not complete that action."));
    }
}

}  // namespace zelmo::gateway
