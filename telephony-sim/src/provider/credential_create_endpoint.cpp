/*
 * Makes a credential with a random username and password on a connection the account already has.
 * The request is checked against the account first, then the record is stored through update(),
 * and the answer is built from that same record. The password goes into the answer but not into
 * the stored record, so it can't be read back later.
 */
#include "provider/credential_create_endpoint.h"

#include <QRandomGenerator>
#include <QUuid>

namespace zelmo::telsim {
namespace {

// bounded(n) yields 0 to n-1, so each index fits the alphabet, which must not be empty. The system
// generator draws from the operating system's random source, which suits passwords.
QString randomText(const char* alphabet, int length) {
    const QByteArray letters(alphabet);
    QString text;
    for (int i = 0; i < length; ++i) {
        text += QLatin1Char(letters.at(QRandomGenerator::system()->bounded(letters.size())));
    }
    return text;
}

// An absent field, a field that is not a string and a body that is not an object all read as empty
// text.
std::string textField(const Json& body, const char* key) {
    return body.is_object() && body.value(key, Json()).is_string() ? body[key].get<std::string>() : std::string();
}

}  // namespace

QCoro::Task<ProviderResponse> CredentialCreateEndpoint::handle(ProviderRequest request) {
    const std::string connectionId = textField(request.json, "connection_id");
    const Json connections = m_account.data().value("credential_connections", Json::object());
    if (connectionId.empty() || !connections.is_object() || !connections.contains(connectionId)) {
        co_return ProviderResponse::error(422, "10015", "Invalid connection_id",
                                          QStringLiteral("The connection_id does not name a credential connection of this account."));
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString username = QStringLiteral("gencred") + randomText("abcdefghijklmnopqrstuvwxyz0123456789", 12);
    const QString password = randomText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", 24);
    const std::string createdAt = m_clock.now().toUTC().toString(Qt::ISODateWithMs).toStdString();
    const Json kept{{"sip_username", username.toStdString()},
                    {"name", textField(request.json, "name")},
                    {"connection_id", connectionId},
                    {"created_at", createdAt},
                    {"revoked", false}};
    m_account.update([&](Json& data) {
        // data["credentials"] creates a null entry when the key is absent, so this test covers
        // both a missing section and one of the wrong type.
        if (!data["credentials"].is_object()) {
            data["credentials"] = Json::object();
        }
        data["credentials"][id.toStdString()] = kept;
    });
    Json answer{{"record_type", "telephony_credential"}, {"id", id.toStdString()}};
    answer.update(kept);
    // The revoked flag is bookkeeping for the stored record and stays out of the answer.
    answer.erase("revoked");
    answer["sip_password"] = password.toStdString();
    answer["expired"] = false;
    co_return ProviderResponse::data(std::move(answer), 201);
}

}  // namespace zelmo::telsim
