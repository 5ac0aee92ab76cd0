/*
 * Registers the HTTP handlers that read, replace and reset a provider's state while it runs.
 * Bodies are parsed without exceptions, so malformed JSON ends in a 400 with an error text, as a
 * body of the wrong shape does. The handlers capture the provider by reference, so it must live as
 * long as the server can call them.
 */
#include "provider_control_routes.h"

#include "provider/failure_script_endpoint.h"
#include "telephony_sim/provider/provider_api.h"
#include "telephony_sim/provider/secret_mask.h"

#include <QHttpServerResponse>

namespace zelmo::telsim {
namespace {

using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse jsonReply(const Json& body, Status status = Status::Ok) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()), status);
}

QHttpServerResponse refused(const QString& why) {
    return jsonReply(Json{{"error", why.toStdString()}}, Status::BadRequest);
}

// Malformed or empty input gives a discarded value, not an exception; it fails is_object(), so
// callers need only check the shape.
Json bodyOf(const QHttpServerRequest& request) {
    return Json::parse(request.body().begin(), request.body().end(), nullptr, false);
}

}  // namespace

void ProviderControlRoutes::add(QHttpServer& http, ProviderApi& provider) {
    using Method = QHttpServerRequest::Method;
    http.route(QStringLiteral("/provider/account"), Method::Get,
               [&provider] { return jsonReply(maskSecrets(provider.account().data())); });
    http.route(QStringLiteral("/provider/account"), Method::Put, [&provider](const QHttpServerRequest& request) {
        Json account = bodyOf(request);
        if (!account.is_object()) {
            return refused(QStringLiteral("The account must be a JSON object."));
        }
        // The body is moved into the stored state here, so the reply below has to read it back
        // from the provider.
        if (!provider.account().update([&account](Json& data) { data = std::move(account); })) {
            return jsonReply(Json{{"error", "The account state could not be saved."}}, Status::InternalServerError);
        }
        return jsonReply(maskSecrets(provider.account().data()));
    });
    http.route(QStringLiteral("/provider/script"), Method::Post, [&provider](const QHttpServerRequest& request) {
        const std::optional<FailureScriptEndpoint::Script> script = FailureScriptEndpoint::parse(bodyOf(request));
        if (!script) {
            return refused(FailureScriptEndpoint::expectedShape());
        }
        provider.failures().script(script->path, script->count, script->failure);
        // The first parse went to FailureScriptEndpoint, so the body is parsed again to echo it.
        return jsonReply(bodyOf(request), Status::Created);
    });
    http.route(QStringLiteral("/provider/reset"), Method::Post, [&provider] {
        provider.reset();
        return QHttpServerResponse(Status::NoContent);
    });
}

}  // namespace zelmo::telsim
