#include "calls/telephony_provider.h"

#include "functions/function_failure.h"

#include <QUrl>

namespace zelmo::gateway {
namespace {

FunctionFailure providerRefused() {
    return FunctionFailure(502, "provider_error", QStringLiteral("The telephony provider refused the request. Try again shortly."));
}

// The provider's answer for a call that is gone: 422 with the error code "90018".
bool callHasEnded(const ProviderReply& reply) {
    if (reply.status != 422) {
        return false;
    }
    const Json body = reply.json();
    if (!body.is_object() || !body.contains("errors") || !body["errors"].is_array()) {
        return false;
    }
    for (const Json& error : body["errors"]) {
        if (error.is_object() && error.value("code", Json()) == "90018") {
            return true;
        }
    }
    return false;
}

}  // namespace

qint64 TelephonyProvider::expiryOf(const QByteArray& token) {
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3) {
        return 0;
    }
    const auto decoded = QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!decoded) {
        return 0;
    }
    const Json payload = Json::parse(decoded.decoded.begin(), decoded.decoded.end(), nullptr, false);
    if (!payload.is_object() || !payload.contains("exp") || !payload["exp"].is_number()) {
        return 0;
    }
    return payload["exp"].get<qint64>();
}

QCoro::Task<TelephonyProvider::Token> TelephonyProvider::mintToken(QString credentialId) {
    const QString path = QStringLiteral("/v2/telephony_credentials/%1/token")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(credentialId)));
    QCoro::Task<ProviderReply> sending = m_client.post(path, Json::object());
    const ProviderReply reply = co_await std::move(sending);
    if (reply.status == 404) {
        throw FunctionFailure::badInput("credential_not_found",
                                        QStringLiteral("Your softphone credential is no longer valid. A super admin needs to "
                                                       "provision a new one before you can place calls."));
    }
    const QByteArray token = reply.body.trimmed();
    const qint64 expiresAt = expiryOf(token);
    if (!reply.ok() || expiresAt <= 0) {
        throw providerRefused();
    }
    co_return Token{QString::fromLatin1(token), expiresAt};
}

QCoro::Task<bool> TelephonyProvider::hangup(QString callControlId) {
    return callAction(std::move(callControlId), QStringLiteral("hangup"), Json::object());
}

QCoro::Task<bool> TelephonyProvider::sendToVoicemail(QString callControlId) {
    return callAction(std::move(callControlId), QStringLiteral("transfer"), Json{{"to", "voicemail"}});
}

QCoro::Task<bool> TelephonyProvider::callAction(QString callControlId, QString action, Json body) {
    const QString path = QStringLiteral("/v2/calls/%1/actions/%2")
                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(callControlId, ":")), action);
    QCoro::Task<ProviderReply> sending = m_client.post(path, body);
    const ProviderReply reply = co_await std::move(sending);
    if (reply.ok()) {
        co_return true;
    }
    if (callHasEnded(reply)) {
        co_return false;
    }
    throw providerRefused();
}

}  // namespace zelmo::gateway
