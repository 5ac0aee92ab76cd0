#include "provider/message_send_endpoint.h"

#include <QRegularExpression>
#include <QUuid>

namespace zelmo::telsim {
namespace {

QString textAt(const Json& body, const char* key) {
    const auto found = body.is_object() ? body.find(key) : body.end();
    return found != body.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

bool isE164(const QString& number) {
    static const QRegularExpression e164(QStringLiteral("^\\+[1-9][0-9]{6,14}$"));
    return e164.match(number).hasMatch();
}

}  // namespace

QCoro::Task<ProviderResponse> MessageSendEndpoint::handle(ProviderRequest request) {
    const QString from = textAt(request.json, "from");
    const QString to = textAt(request.json, "to");
    const QString text = textAt(request.json, "text");
    if (const std::optional<int> scripted = m_outbox.takeScriptedStatus(); scripted && (*scripted < 200 || *scripted > 299)) {
        m_outbox.record({}, from, to, text, *scripted);
        co_return ProviderResponse::error(*scripted, "40300", "Message refused",
                                          QStringLiteral("The destination number cannot receive this message."));
    }
    if (!isE164(from) || !isE164(to) || text.trimmed().isEmpty()) {
        m_outbox.record({}, from, to, text, 422);
        co_return ProviderResponse::invalidBody(QStringLiteral("Expected {\"from\", \"to\": E.164 numbers, \"text\": not blank}."));
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_outbox.record(id, from, to, text, 200);
    co_return ProviderResponse::data(Json{{"record_type", "message"},
                                          {"id", id.toStdString()},
                                          {"direction", "outbound"},
                                          {"type", "SMS"},
                                          {"from", Json{{"phone_number", from.toStdString()}}},
                                          {"to", Json::array({Json{{"phone_number", to.toStdString()}, {"status", "queued"}}})},
                                          {"text", text.toStdString()}});
}

}  // namespace zelmo::telsim
