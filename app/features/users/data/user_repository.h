#pragma once

#include "features/auth/domain/app_role.h"
#include "features/auth/domain/profile.h"
#include "features/users/domain/sip_credential.h"

#include "base/json.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// User administration: reads "profiles" directly and changes accounts only through the backend's
// "create-user" and "provision-sip-credential" functions. Every failure leaves as an AppFailure.
class UserRepository {
public:
    explicit UserRepository(supabase::SupabaseClient& client) : m_client(client) {}

    // Users that are not deleted, by full name from Z to A (nameless last). `search` matches
    // anywhere in the name, e-mail or extension, in any case; a blank one matches everyone.
    QCoro::Task<std::vector<Profile>> list(std::optional<AppRole> role = std::nullopt,
                                           std::optional<QString> search = std::nullopt) const;
    // The new user's id.
    QCoro::Task<QString> create(QString email, std::optional<QString> extension, QString fullName, bool isActive,
                                QString password, AppRole role) const;
    QCoro::Task<> update(QString email, std::optional<QString> extension, QString fullName, bool isActive, AppRole role,
                         QString userId) const;
    QCoro::Task<> setActive(bool isActive, QString userId) const;
    QCoro::Task<> resetPassword(QString password, QString userId) const;
    QCoro::Task<> deleteUser(QString userId) const;
    QCoro::Task<SipCredential> provisionCredential(QString userId) const;
    QCoro::Task<> revokeCredential(QString userId) const;

    // A new 14-character one-time password from the system's secure random source.
    static QString generatePassword();

private:
    // The one path to the functions: drops the body's null entries, gives the reply when it is a JSON
    // object, else an empty object.
    QCoro::Task<Json> _invoke(QString function, Json body) const;
    static Json accountBody(const char* action, const QString& fullName, const QString& email,
                            const std::optional<QString>& extension, AppRole role);

    supabase::SupabaseClient& m_client;
};

}  // namespace zelmo
