/*
 * Recognises a password grant and turns its body into two checked fields or a ready refusal. Size
 * is tested before parsing and lengths before presence, so an oversized body never reaches the
 * parser. SignInLane reads a request first and rewrites its body from the result, and
 * PasswordSignIn reads that again, so normalising a second time must change nothing.
 */
#include "auth/sign_in_request.h"

#include "auth/auth_error.h"

namespace zelmo::gateway {
namespace {

HttpReply invalid(const HttpRequest& request, const QString& message) {
    HttpReply reply = AuthError::reply(request, 400, "validation_failed", message);
    reply.refusal = true;
    return reply;
}

}  // namespace

bool SignInRequest::isPasswordGrant(const HttpRequest& request) {
    return request.path == QLatin1String("/token") && request.method == QLatin1String("POST") &&
           request.queryValue(QStringLiteral("grant_type")) == QLatin1String("password");
}

std::variant<SignInRequest, HttpReply> SignInRequest::read(const HttpRequest& request) {
    if (request.body.size() > kMaxBodyBytes) {
        return invalid(request, QStringLiteral("A sign-in request is at most %1 KiB").arg(kMaxBodyBytes / 1024));
    }
    // The final false makes the parser return a discarded value instead of throwing. An empty body
    // becomes an empty object and so gets the missing-fields answer, not bad_json.
    const Json body = request.body.isEmpty() ? Json::object() : Json::parse(request.body.begin(), request.body.end(), nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return AuthError::reply(request, 400, "bad_json", QStringLiteral("Could not parse request body as JSON"));
    }
    // The pointer refers into body and is null for an absent or non-text field, so {"email": 5}
    // counts as missing.
    const auto text = [&body](const char* name) -> const std::string* {
        const auto it = body.find(name);
        return it != body.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    const std::string* email = text("email");
    const std::string* password = text("password");
    SignInRequest fields;
    // Measured after trimming, so surrounding spaces do not count: 254 characters pass and 255 are
    // refused.
    if (email && (fields.email = QString::fromStdString(*email).trimmed().toLower()).size() > kMaxEmailLength) {
        return invalid(request, QStringLiteral("An email address is at most %1 characters long").arg(kMaxEmailLength));
    }
    // Neither trimmed nor lower-cased, since spaces and case are part of a password.
    if (password && (fields.password = QString::fromStdString(*password)).size() > kMaxPasswordLength) {
        return invalid(request, QStringLiteral("A password is at most %1 characters long").arg(kMaxPasswordLength));
    }
    // Also catches an e-mail of nothing but spaces, which trimming has emptied.
    if (fields.email.isEmpty() || fields.password.isEmpty()) {
        return AuthError::reply(request, 400, "validation_failed", QStringLiteral("Sign in requires an email and a password"));
    }
    return fields;
}

}  // namespace zelmo::gateway
