/*
 * Builds the answers of the provider endpoints in two JSON shapes, {"data": ...} for success and
 * {"errors": [...]} for failure, besides plain text and file downloads. The factories for failures
 * that carry a status go through error(), so the error envelope is defined in one place. bytes()
 * turns whichever form was filled into the body that the HTTP server writes.
 */
#include "telephony_sim/provider/provider_response.h"

#include <QString>

namespace zelmo::telsim {

ProviderResponse ProviderResponse::data(Json data, int status) {
    return ProviderResponse{status, Json{{"data", std::move(data)}}, QByteArrayLiteral("application/json"), std::nullopt, false};
}

ProviderResponse ProviderResponse::text(const QString& text, int status) {
    return ProviderResponse{status, Json(text.toStdString()), QByteArrayLiteral("text/plain; charset=utf-8"), std::nullopt, false};
}

ProviderResponse ProviderResponse::fileOf(QByteArray bytes, QByteArray contentType) {
    return ProviderResponse{200, nullptr, std::move(contentType), std::move(bytes), false};
}

// A set file wins even when it holds no bytes, because the test is on the optional and not on its
// size.
QByteArray ProviderResponse::bytes() const {
    if (file) {
        return *file;
    }
    // Text is taken out of its JSON string first; dump() would add quotes and escapes to it.
    return QByteArray::fromStdString(isText() ? body.get<std::string>() : body.dump());
}

// Json::array makes the single error a list of one, so "errors" stays a list for the client.
ProviderResponse ProviderResponse::error(int status, const char* code, const char* title, const QString& detail) {
    return ProviderResponse{
        status, Json{{"errors", Json::array({Json{{"code", code}, {"title", title}, {"detail", detail.toStdString()}}})}},
        QByteArrayLiteral("application/json"), std::nullopt, false};
}

ProviderResponse ProviderResponse::unauthorized() {
    return error(401, "10009", "Authentication failed", QStringLiteral("The API key is missing or not valid."));
}

ProviderResponse ProviderResponse::notFound() {
    return error(404, "10005", "Resource not found", QStringLiteral("The requested resource or URL could not be found."));
}

ProviderResponse ProviderResponse::methodNotAllowed() {
    return error(405, "10006", "Method not allowed", QStringLiteral("The path does not accept this method."));
}

ProviderResponse ProviderResponse::tooLarge() {
    return error(413, "10011", "Request too large", QStringLiteral("The request body exceeds the size limit."));
}

ProviderResponse ProviderResponse::invalidBody(const QString& detail) {
    return error(422, "10015", "Invalid request body", detail);
}

ProviderResponse ProviderResponse::scripted(int status, const QString& detail) {
    return error(status, "10007", "Unexpected error", detail.isEmpty() ? QStringLiteral("A failure scripted for this path.") : detail);
}

ProviderResponse ProviderResponse::dropped() {
    // Status 0 is not sent: the set drop flag makes the server abort the socket instead of writing
    // an answer.
    return ProviderResponse{0, nullptr, QByteArrayLiteral("application/json"), std::nullopt, true};
}

}  // namespace zelmo::telsim
