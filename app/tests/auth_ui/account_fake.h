#pragma once

#include "../auth/fake_auth_repository.h"

#include <QStringList>

#include <optional>

namespace zelmo::test {

// The session fake, plus the account operations of the sign-in and profile pages: each call is
// recorded and answers, after `delay` on the clock, with `failure` when one is set.
class AccountFake : public FakeAuthRepository {
public:
    explicit AccountFake(ManualClock& clock) : FakeAuthRepository(clock), m_clock(clock) {}

    QCoro::Task<Profile> updateOwnProfile(QString fullName, QString profileId) override;
    QCoro::Task<> changePassword(QString newPassword) override;
    QCoro::Task<QString> sendPasswordResetCode(QString email) override;
    QCoro::Task<> confirmPasswordReset(QString code, QString email, QString password) override;

    std::optional<QString> failure;
    std::chrono::milliseconds delay{0};
    QStringList calls;  // "operation(arguments)"

private:
    QCoro::Task<> answer();

    ManualClock& m_clock;
};

}  // namespace zelmo::test
