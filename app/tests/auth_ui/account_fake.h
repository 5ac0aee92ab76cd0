#pragma once

#include "../auth/fake_auth_repository.h"

#include <QStringList>

#include <optional>

namespace zelmo::test {

// The session fake, plus the account operations of the sign-in and profile pages: each call is
// recorded and answers with `failure` when one is set.
class AccountFake : public FakeAuthRepository {
public:
    using FakeAuthRepository::FakeAuthRepository;

    QCoro::Task<Profile> updateOwnProfile(QString fullName, QString profileId) override;
    QCoro::Task<> changePassword(QString newPassword) override;
    QCoro::Task<QString> sendPasswordResetCode(QString email) override;
    QCoro::Task<> confirmPasswordReset(QString code, QString email, QString password) override;

    std::optional<QString> failure;
    QStringList calls;  // "operation(arguments)"
};

}  // namespace zelmo::test
