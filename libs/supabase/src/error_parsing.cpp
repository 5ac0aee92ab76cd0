/*
 * Turns failed HTTP responses into the client's typed errors, one builder per service, and decodes
 * function results by their media type. The builders parse the body without exceptions, pick out
 * fields only when they have the expected type, and fall back to the raw body text or a status
 * line when there is no usable message.
 */
#include "supabase/error_parsing.h"

namespace zelmo::supabase {
namespace {

// The last argument turns exceptions off, so an empty or malformed body comes back as a discarded
// value. That value is not an object, which is how the builders notice it.
Json parseJson(const QByteArray& body) {
    return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

// Lets a code arrive either as "404" or as 404, both giving "404". Null, booleans and fractions
// give nullopt.
std::optional<QString> textOf(const Json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    if (value.is_number_integer()) {
        return QString::number(value.get<qint64>());
    }
    return std::nullopt;
}

// The object test comes first so that discarded values, arrays and scalars stop here before any
// key lookup.
std::optional<QString> stringField(const Json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || !object[key].is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(object[key].get<std::string>());
}

// A body of nothing but whitespace counts as empty: with status 502 it gives "Request failed with
// status 502".
QString fallbackMessage(const HttpResponse& response) {
    const QString text = QString::fromUtf8(response.body).trimmed();
    return text.isEmpty() ? QStringLiteral("Request failed with status %1").arg(response.status) : text;
}

}  // namespace

PostgrestError postgrestErrorFrom(const HttpResponse& response) {
    const Json body = parseJson(response.body);
    if (!body.is_object()) {
        return PostgrestError(fallbackMessage(response), std::nullopt, nullptr, std::nullopt, response.status);
    }
    const QString message = stringField(body, "message").value_or(fallbackMessage(response));
    const Json details = body.contains("details") ? body["details"] : Json(nullptr);
    const std::optional<QString> code = body.contains("code") ? textOf(body["code"]) : std::nullopt;
    return PostgrestError(message, code, details, stringField(body, "hint"), response.status);
}

AuthError authErrorFrom(const HttpResponse& response) {
    const Json body = parseJson(response.body);
    std::optional<QString> message;
    // The order is a priority, and a key holding a non-string is skipped. "error" comes last
    // because beside "error_description" it carries a short name, not the readable text.
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        if ((message = stringField(body, key))) {
            break;
        }
    }
    // The string `code` is the error code only in the versioned format; older bodies put the HTTP
    // status in `code` and the name in `error_code`.
    const QByteArray apiVersion = response.header("X-Supabase-Api-Version");
    std::optional<QString> code;
    // Dates written year first sort bytewise in calendar order, so "2023-12-31" fails this test
    // and "2024-01-01" passes.
    if (!apiVersion.isEmpty() && apiVersion >= "2024-01-01") {
        code = stringField(body, "code");
    }
    if (!code) {
        code = stringField(body, "error_code");
    }
    // {"error":"invalid_grant","error_description":"..."} gives the code "invalid_grant". Without
    // a description, "error" serves only as the message and no code is derived from it.
    if (!code && stringField(body, "error_description")) {
        code = stringField(body, "error");
    }
    return AuthError(message.value_or(fallbackMessage(response)), response.status, code);
}

StorageError storageErrorFrom(const HttpResponse& response) {
    const Json body = parseJson(response.body);
    if (!body.is_object()) {
        return StorageError(fallbackMessage(response), QString::number(response.status), std::nullopt, std::nullopt,
                            response.status);
    }
    std::optional<QString> statusCode = body.contains("statusCode") ? textOf(body["statusCode"]) : std::nullopt;
    // The body's own code may differ from the HTTP one: status 400 with "statusCode":"404" keeps
    // "404" here and 400 in the last constructor argument.
    if (!statusCode) {
        statusCode = QString::number(response.status);
    }
    const std::optional<QString> error = stringField(body, "error");
    const QString message = stringField(body, "message").value_or(error.value_or(fallbackMessage(response)));
    return StorageError(message, statusCode, error, stringField(body, "code"), response.status);
}

// An empty body gives JSON null. A body labelled as JSON that doesn't parse is handed back as a
// string, like any other media type, so the caller still sees its text.
Json parseBodyByContentType(const HttpResponse& response) {
    if (response.body.isEmpty()) {
        return nullptr;
    }
    if (response.mediaType() == "application/json") {
        Json parsed = parseJson(response.body);
        if (!parsed.is_discarded()) {
            return parsed;
        }
    }
    return response.body.toStdString();
}

bool isRelayError(const HttpResponse& response) {
    return response.header("x-relay-error").trimmed().toLower() == "true";
}

FunctionError functionErrorFrom(const HttpResponse& response) {
    return FunctionError(response.status, parseBodyByContentType(response), isRelayError(response));
}

}  // namespace zelmo::supabase
