/*
 * Makes a throwaway agent account over HTTP when constructed, signs in or refreshes tokens with
 * it, and deletes it when destroyed. Creation and deletion both go through manage(), which acts
 * under the super admin's token and adds the account's id once one is known. The client is held by
 * reference, so it must outlive this object.
 */
#include "scratch_account.h"

#include <QRandomGenerator>
#include <QUuid>

namespace zelmo::backend_tests {

ScratchAccount::ScratchAccount(const BackendClient& client) : m_client(client) {
    const std::string tag = QUuid::createUuid().toString(QUuid::Id128).left(10).toStdString();
    m_email = QString::fromStdString("scratch-" + tag + "@zelmo.test");
    const Reply made = manage({{"action", "create"},
                               {"full_name", "Scratch Agent " + tag},
                               {"email", m_email.toStdString()},
                               {"password", kPassword},
                               {"role", "agent"},
                               {"extension", std::to_string(QRandomGenerator::global()->bounded(100000, 1000000))},
                               {"is_active", true}});
    m_id = QString::fromStdString(text(made.json(), "user_id"));
}

ScratchAccount::~ScratchAccount() {
    // The id stays empty when the answer to the creation held none; there is then nothing to
    // delete.
    if (!m_id.isEmpty()) {
        manage({{"action", "delete"}});
    }
}

Reply ScratchAccount::signIn(const QString& password) const {
    const Json body{{"email", m_email.toStdString()}, {"password", password.toStdString()}};
    return m_client.send("POST", QStringLiteral("/auth/v1/token?grant_type=password"), QByteArray::fromStdString(body.dump()));
}

Reply ScratchAccount::refresh(const std::string& refreshToken) const {
    return m_client.send("POST", QStringLiteral("/auth/v1/token?grant_type=refresh_token"),
                         QByteArray::fromStdString(Json{{"refresh_token", refreshToken}}.dump()));
}

Reply ScratchAccount::manage(Json body) const {
    // Still empty during the constructor's "create", so that request carries no user_id.
    // Afterwards the account's own id replaces any user_id in the body.
    if (!m_id.isEmpty()) {
        body["user_id"] = m_id.toStdString();
    }
    return m_client.send("POST", QStringLiteral("/functions/v1/create-user"), QByteArray::fromStdString(body.dump()), {},
                         m_client.token(QStringLiteral("super_admin")));
}

}  // namespace zelmo::backend_tests
