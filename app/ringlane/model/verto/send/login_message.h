#pragma once

#include "ringlane/model/verto/send/verto_request.h"

#include <optional>
#include <utility>
#include <vector>

namespace zelmo::ringlane {

struct LoginParams {
    QString loginToken;
    std::vector<std::pair<QString, QString>> loginParams;  // texts, in wire order
    QString sessid;
    std::optional<Json> userVariables;
};

// "login". The token it carries is a secret: its encoded text must never reach a log.
class LoginMessage final : public VertoRequest {
public:
    explicit LoginMessage(LoginParams params) : m_params(std::move(params)) {}

    // The token login: re-attaches calls the server still holds for this session.
    static LoginMessage tokenLogin(QString token, QString sessid);
    // The push-decline login.
    static LoginMessage declineLogin(QString token, QString sessid, std::optional<QString> pushDeviceToken);

protected:
    QString method() const override { return QStringLiteral("login"); }
    Json params() const override;

private:
    LoginParams m_params;
};

}  // namespace zelmo::ringlane
