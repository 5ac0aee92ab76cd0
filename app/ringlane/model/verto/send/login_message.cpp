/*
 * Builds the login request in its two token forms. Each factory fills a LoginParams with its own
 * flag, and params then encodes either form the same way.
 */
#include "ringlane/model/verto/send/login_message.h"

namespace zelmo::ringlane {

LoginMessage LoginMessage::tokenLogin(QString token, QString sessid) {
    // The flag is the text "true", not a JSON boolean. With no user variables given, that key is
    // left out.
    return LoginMessage(LoginParams{std::move(token), {{QStringLiteral("attach_call"), QStringLiteral("true")}},
                                    std::move(sessid), std::nullopt});
}

LoginMessage LoginMessage::declineLogin(QString token, QString sessid, std::optional<QString> pushDeviceToken) {
    Json variables;
    // A missing device token is sent as null, so the key is present either way.
    variables["push_device_token"] = pushDeviceToken ? Json(pushDeviceToken->toStdString()) : Json(nullptr);
    variables["push_notification_provider"] = "ios";
    variables["push_notification_environment"] = "production";
    return LoginMessage(LoginParams{std::move(token), {{QStringLiteral("decline_push"), QStringLiteral("true")}},
                                    std::move(sessid), std::move(variables)});
}

Json LoginMessage::params() const {
    // Starts as an object so that an empty list encodes as {} and not null. If a key occurs twice,
    // the later value wins.
    Json loginParams = Json::object();
    for (const auto& [key, value] : m_params.loginParams) {
        loginParams[key.toStdString()] = value.toStdString();
    }
    Json json;
    // The token is the credential here, so the user name and password keys are sent as null.
    json["login"] = nullptr;
    json["login_token"] = m_params.loginToken.toStdString();
    json["loginParams"] = std::move(loginParams);
    json["passwd"] = nullptr;
    json["sessid"] = m_params.sessid.toStdString();
    if (m_params.userVariables) {
        json["userVariables"] = *m_params.userVariables;
    }
    json["User-Agent"] = clientTag().toStdString();
    return json;
}

}  // namespace zelmo::ringlane
