/*
 * Adds scripted account operations to the session fake. Each operation logs its arguments, then
 * waits on answer(), which applies the shared delay and failure, and only then returns its fixed
 * success result.
 */
#include "account_fake.h"

#include "core/errors/app_failure.h"

namespace zelmo::test {

QCoro::Task<> AccountFake::answer() {
    if (delay.count() > 0) {
        co_await m_clock.sleep(delay);
    }
    // Checked after the sleep, so a test may set or clear the failure while a call is pending. The
    // exception passes through the caller's co_await and skips its success result.
    if (failure) {
        throw AppFailure(*failure);
    }
}

QCoro::Task<Profile> AccountFake::updateOwnProfile(QString fullName, QString profileId) {
    calls.append(QStringLiteral("updateOwnProfile(%1,%2)").arg(fullName, profileId));
    co_await answer();
    // The returned name is trimmed as a saved one would be, while `calls` keeps the text exactly
    // as the page passed it.
    co_return profileOf(profileId, true, QStringLiteral("available"), fullName.trimmed());
}

QCoro::Task<> AccountFake::changePassword(QString newPassword) {
    calls.append(QStringLiteral("changePassword(%1)").arg(newPassword));
    co_await answer();
    co_return;
}

QCoro::Task<QString> AccountFake::sendPasswordResetCode(QString email) {
    calls.append(QStringLiteral("sendPasswordResetCode(%1)").arg(email));
    co_await answer();
    co_return QStringLiteral("If that email has an account, a reset code has been sent to it.");
}

QCoro::Task<> AccountFake::confirmPasswordReset(QString code, QString email, QString password) {
    calls.append(QStringLiteral("confirmPasswordReset(%1,%2,%3)").arg(code, email, password));
    co_await answer();
    co_return;
}

}  // namespace zelmo::test
