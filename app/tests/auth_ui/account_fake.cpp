#include "account_fake.h"

#include "core/errors/app_failure.h"

namespace zelmo::test {
namespace {

void failWith(const std::optional<QString>& failure) {
    if (failure) {
        throw AppFailure(*failure);
    }
}

}  // namespace

QCoro::Task<Profile> AccountFake::updateOwnProfile(QString fullName, QString profileId) {
    calls.append(QStringLiteral("updateOwnProfile(%1,%2)").arg(fullName, profileId));
    failWith(failure);
    co_return profileOf(profileId, true, QStringLiteral("available"), fullName.trimmed());
}

QCoro::Task<> AccountFake::changePassword(QString newPassword) {
    calls.append(QStringLiteral("changePassword(%1)").arg(newPassword));
    failWith(failure);
    co_return;
}

QCoro::Task<QString> AccountFake::sendPasswordResetCode(QString email) {
    calls.append(QStringLiteral("sendPasswordResetCode(%1)").arg(email));
    failWith(failure);
    co_return QStringLiteral("If that email has an account, a reset code has been sent to it.");
}

QCoro::Task<> AccountFake::confirmPasswordReset(QString code, QString email, QString password) {
    calls.append(QStringLiteral("confirmPasswordReset(%1,%2,%3)").arg(code, email, password));
    failWith(failure);
    co_return;
}

}  // namespace zelmo::test
