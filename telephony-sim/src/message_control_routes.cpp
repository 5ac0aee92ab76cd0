#include "message_control_routes.h"

#include "telephony_sim/telephony_stand_in.h"

#include <QHttpServerResponse>

namespace zelmo::telsim {
namespace {

QHttpServerResponse jsonReply(const Json& body, QHttpServerResponder::StatusCode status = QHttpServerResponder::StatusCode::Ok) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()), status);
}

// A body that is not an object, a missing key and a value that is not text all give an empty
// string, so a caller that must tell these apart has to check the JSON itself.
QString textAt(const Json& body, const char* key) {
    const auto found = body.is_object() ? body.find(key) : body.end();
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

}  // namespace

void MessageControlRoutes::add(QHttpServer& http, TelephonyStandIn& standIn) {
    using Method = QHttpServerRequest::Method;
    using Status = QHttpServerResponder::StatusCode;
    http.route(QStringLiteral("/provider/requests"), Method::Get, [&standIn] {
        Json requests = Json::array();
        for (const ProviderApi::Record& record : standIn.provider().records()) {
            requests.push_back(ProviderApi::recordJson(record));
        }
        return jsonReply(requests);
    });
    http.route(QStringLiteral("/provider/webhooks"), Method::Get, [&standIn] {
        Json attempts = Json::array();
        for (const WebhookDispatcher::Attempt& attempt : standIn.provider().webhooks().attempts()) {
            attempts.push_back(ProviderApi::attemptJson(attempt));
        }
        return jsonReply(attempts);
    });
    http.route(QStringLiteral("/provider/messages/inbound"), Method::Post, [&standIn](const QHttpServerRequest& request) {
        // With the last argument false, malformed JSON gives a discarded value instead of an
        // exception. That value is not an object, so it ends in the 400 reply below.
        const Json body = Json::parse(request.body().begin(), request.body().end(), nullptr, false);
        const QString from = textAt(body, "from");
        const QString to = textAt(body, "to");
        const auto media = body.is_object() ? body.find("media_urls") : body.end();
        QStringList urls;
        // The object test must come before body.value(), which throws on other JSON types. The
        // text may be empty but must be present as a string, whereas from and to must not be
        // empty.
        bool valid = !from.isEmpty() && !to.isEmpty() && body.is_object() && body.value("text", Json()).is_string();
        if (valid && media != body.end()) {
            valid = media->is_array();
            // One bad entry spoils the whole list: ["a", 5] clears valid at the 5, and the
            // collected urls are then never used. When media_urls is not an array, an empty array
            // is looped over instead.
            for (const Json& url : valid ? *media : Json::array()) {
                valid = valid && url.is_string();
                urls << (url.is_string() ? QString::fromStdString(url.get<std::string>()) : QString());
            }
        }
        if (!valid) {
            return jsonReply(Json{{"error", "Expected {\"from\", \"to\", \"text\", \"media_urls\" (optional list of texts)}."}},
                             Status::BadRequest);
        }
        const QString id = standIn.messageEvents().receive(from, to, textAt(body, "text"), urls);
        return jsonReply(Json{{"id", id.toStdString()}}, Status::Accepted);
    });
    http.route(QStringLiteral("/provider/messages/<arg>/status"), Method::Post,
               [&standIn](const QString& id, const QHttpServerRequest& request) {
                   const Json body = Json::parse(request.body().begin(), request.body().end(), nullptr, false);
                   // The id is checked first, so an unknown message with a bad status gets 404,
                   // not 400.
                   if (!standIn.messages().find(id)) {
                       return jsonReply(Json{{"error", "No message has that id."}}, Status::NotFound);
                   }
                   // A malformed body arrives here as an empty status, because textAt gives an
                   // empty string for it.
                   if (!standIn.messageEvents().report(id, textAt(body, "status"), textAt(body, "error"))) {
                       return jsonReply(Json{{"error", "The status must be sent, delivered or delivery_failed."}}, Status::BadRequest);
                   }
                   return jsonReply(Json{{"id", id.toStdString()}}, Status::Accepted);
               });
}

}  // namespace zelmo::telsim
