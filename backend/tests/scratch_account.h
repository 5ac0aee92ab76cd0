#pragma once

#include "backend_client.h"

namespace zelmo::backend_tests {

// An agent account of one test, made through "create-user" by the seeded super admin and deleted (so
// banned for good) when the test ends.
class ScratchAccount {
public:
    static constexpr const char* kPassword = "Scratch-pass-1";

    explicit ScratchAccount(const BackendClient& client);
    ~ScratchAccount();
    ScratchAccount(const ScratchAccount&) = delete;
    ScratchAccount& operator=(const ScratchAccount&) = delete;

    const QString& id() const { return m_id; }
    // The password grant with the account's e-mail.
    Reply signIn(const QString& password = QLatin1String(kPassword)) const;
    Reply refresh(const std::string& refreshToken) const;
    // "create-user" as the seeded super admin, for this account.
    Reply manage(Json body) const;

private:
    const BackendClient& m_client;
    QString m_id;
    QString m_email;
};

}  // namespace zelmo::backend_tests
