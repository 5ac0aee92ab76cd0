#include "users/sip_credentials.h"

#include "functions/function_failure.h"
#include "outbound/outbound_error.h"

#include <QUrl>

#include <cstdio>

namespace zelmo::gateway {
namespace {

FunctionFailure notResponding() {
    return FunctionFailure(502, "provider_error", QStringLiteral("The telephony provider is not responding. Try again shortly."));
}

QString credentialPath(const QString& id) {
    return QStringLiteral("/v2/telephony_credentials/%1").arg(QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

// Sends one request; no answer at all becomes the same 502 as a refusal.
QCoro::Task<ProviderReply> exchange(ProviderHttpClient& client, QByteArray method, QString path, QByteArray body) {
    try {
        QCoro::Task<ProviderReply> sending = client.send(std::move(method), std::move(path), std::move(body));
        co_return co_await std::move(sending);
    } catch (const OutboundError& failure) {
        std::fprintf(stderr, "zelmo-gateway: telephony credentials: %s\n", qPrintable(failure.message()));
        throw notResponding();
    }
}

}  // namespace

QCoro::Task<SipCredentials::Credential> SipCredentials::create(QString connectionId, QString name) {
    const Json body{{"connection_id", connectionId.toStdString()}, {"name", name.toStdString()}};
    QCoro::Task<ProviderReply> sending =
        exchange(m_client, "POST", QStringLiteral("/v2/telephony_credentials"), QByteArray::fromStdString(body.dump()));
    const ProviderReply reply = co_await std::move(sending);
    const Json answer = reply.json();
    const Json data = answer.is_object() ? answer.value("data", Json()) : Json();
    if (!reply.ok() || !data.is_object() || !data.value("id", Json()).is_string() ||
        !data.value("sip_username", Json()).is_string()) {
        std::fprintf(stderr, "zelmo-gateway: telephony credentials: creation answered %d\n", reply.status);
        throw notResponding();
    }
    co_return Credential{QString::fromStdString(data["id"].get<std::string>()),
                         QString::fromStdString(data["sip_username"].get<std::string>())};
}

QCoro::Task<> SipCredentials::remove(QString credentialId) {
    // A deletion that got no answer may have been done all the same: asked once more, a provider that
    // did it answers "not found". Only a provider that answers neither time leaves the credential in
    // doubt, and then nothing is changed here.
    ProviderReply reply;
    for (int attempt = 1;; ++attempt) {
        try {
            QCoro::Task<ProviderReply> sending = m_client.send("DELETE", credentialPath(credentialId), {});
            reply = co_await std::move(sending);
            break;
        } catch (const OutboundError& failure) {
            std::fprintf(stderr, "zelmo-gateway: telephony credentials: %s\n", qPrintable(failure.message()));
            if (attempt == 2) {
                throw notResponding();
            }
        }
    }
    if (!reply.ok() && reply.status != 404) {
        std::fprintf(stderr, "zelmo-gateway: telephony credentials: deletion answered %d\n", reply.status);
        throw notResponding();
    }
}

}  // namespace zelmo::gateway
