/*
 * Takes a POST to a named function through lookup, token check and body parsing, then runs it on a
 * lane and turns the exceptions it throws into JSON errors. Functions are registered with add();
 * handle() keeps references to the function and its lanes while it waits, so registration belongs
 * before serving. The checks come before the lane, so a call refused by them takes no turn.
 */
#include "functions/functions_service.h"

#include "db/db_error.h"
#include "functions/function_failure.h"
#include "http/json_text.h"
#include "outbound/outbound_error.h"

#include <cstdio>

namespace zelmo::gateway {

// A second function of the same name replaces and destroys the first.
void FunctionsService::add(std::unique_ptr<EdgeFunction> function) {
    const QString name = function->name();
    auto ownLanes = function->hasOwnLanes() ? std::make_unique<CallerLanes>(m_laneLimits) : nullptr;
    m_functions[name] = Registered{std::move(function), std::move(ownLanes)};
}

QStringList FunctionsService::pathsWithoutToken() const {
    QStringList paths;
    for (const auto& [name, registered] : m_functions) {
        if (!registered.function->verifiesJwt()) {
            paths.append(QLatin1Char('/') + name);
        }
    }
    return paths;
}

QCoro::Task<HttpReply> FunctionsService::handle(HttpRequest request) {
    // Drops the leading slash: "/password-reset-request" is looked up as "password-reset-request".
    const auto it = m_functions.find(request.path.mid(1));
    if (it == m_functions.end()) {
        co_return EdgeFunction::error(404, "not_found", QStringLiteral("That function does not exist."));
    }
    EdgeFunction& function = *it->second.function;
    CallerLanes& lanes = it->second.ownLanes ? *it->second.ownLanes : m_lanes;
    if (request.method != QLatin1String("POST")) {
        co_return EdgeFunction::error(405, "method_not_allowed", QStringLiteral("Only POST is supported."));
    }
    // Stays the default anon identity when the function checks no token.
    Identity identity;
    if (function.verifiesJwt()) {
        const auto auth = m_authenticator.authenticate(request);
        if (!auth.identity) {
            co_return EdgeFunction::error(401, "invalid_jwt", QStringLiteral("Your session has expired. Sign in again."));
        }
        // A valid token without a "sub" claim, such as one carrying only a role, has an empty
        // userId and does not count as a user.
        if (function.requiresUser() && auth.identity->userId().isEmpty()) {
            co_return EdgeFunction::error(401, "unauthorized", QStringLiteral("Your session has expired. Sign in again."));
        }
        identity = *auth.identity;
    }
    // An empty or blank body counts as {}.
    Json body = Json::object();
    if (!request.body.trimmed().isEmpty()) {
        body = JsonText::parse(request.body);
        // A function that proves its caller itself does so before it looks at the body.
        if ((body.is_discarded() || !body.is_object()) && function.verifiesJwt()) {
            co_return EdgeFunction::error(400, "bad_request", QStringLiteral("The request body must be a JSON object."));
        }
        // Only functions without a token check get this far with text that is not JSON; they see
        // null, while a valid array such as [1] reaches them as it is.
        if (body.is_discarded()) {
            body = Json();
        }
    }
    // The lambda captures this coroutine's locals by reference, which holds because the frame
    // lives until the co_await below ends.
    try {
        // Arguments are built outside the co_await expression: g++ 12 mishandles temporaries there.
        QCoro::Task<HttpReply> running = lanes.run(request, [&]() -> QCoro::Task<HttpReply> {
            return function.invoke(FunctionCall{std::move(request), std::move(identity), std::move(body)});
        });
        co_return co_await std::move(running);
    } catch (const FunctionFailure& failure) {
        // FunctionFailure derives from std::exception, so it must be caught before the general
        // handler, which would turn the refusal into a 500.
        co_return failure.reply();
    } catch (const OutboundError& failure) {
        std::fprintf(stderr, "zelmo-gateway: function %s: %s\n", qPrintable(function.name()), qPrintable(failure.message()));
        co_return EdgeFunction::error(502, "provider_unreachable",
                                      QStringLiteral("The telephony provider could not be reached. Try again shortly."));
    } catch (const DbError& failure) {
        std::fprintf(stderr, "zelmo-gateway: function %s: database error %s\n", qPrintable(function.name()),
                     qPrintable(failure.code()));
        co_return EdgeFunction::error(500, "internal", QStringLiteral("The server could not complete that action."));
    } catch (const std::exception&) {
        // A fault of the function's own (e.g. a body value of a type it did not check): this request
        // fails, the gateway keeps serving. Neither the body nor the caller's token is logged.
        std::fprintf(stderr, "zelmo-gateway: function %s: unexpected failure\n", qPrintable(function.name()));
        co_return EdgeFunction::error(500, "internal", QStringLiteral("The server could not complete that action."));
    }
}

}  // namespace zelmo::gateway
