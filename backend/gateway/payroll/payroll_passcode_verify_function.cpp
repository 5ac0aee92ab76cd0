/*
 * Turns a passcode try into a payroll unlock: the per-user limiter first, then the store's
 * verdict, then the unlock of the session named in the access token. A token is answered only
 * after the store has recorded the unlock.
 */
#include "payroll/payroll_passcode_verify_function.h"

#include "auth/jwt.h"

#include "payroll/passcode_request.h"

#include <QRandomGenerator>
#include <QUuid>

#include <array>

namespace zelmo::gateway {
namespace {

// Eight 32-bit words from the system generator make 32 bytes, which encode to 43 URL-safe
// characters once the padding is dropped.
QByteArray randomToken() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words))
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

}  // namespace

QCoro::Task<HttpReply> PayrollPasscodeVerifyFunction::invoke(FunctionCall call) {
    co_return verify(call);
}

HttpReply PayrollPasscodeVerifyFunction::verify(const FunctionCall& call) {
    const QString userId = call.identity.userId();
    if (!m_triesPerUser.allow(userId)) {
        return error(429, "too_many_attempts", QStringLiteral("Too many attempts. Try again in a minute."));
    }
    // Shared by the try that finds a lock-out and the one that causes it. The 15 minutes in the
    // text repeat kLockOutMinutes by hand, so the two must change together.
    const HttpReply lockedOut = error(429, "locked_out", QStringLiteral("Too many wrong passcodes. Try again in 15 minutes."));
    switch (m_store.verify(userId, PasscodeRequest::text(call.body, "passcode"), call.request)) {
    case PasscodeStore::Verdict::NoPasscode:
        return error(404, "no_passcode", QStringLiteral("Set up a payroll passcode first."));
    case PasscodeStore::Verdict::LockedOut:
    case PasscodeStore::Verdict::LockedNow:
        return lockedOut;
    case PasscodeStore::Verdict::Wrong:
        return error(401, "wrong_passcode", QStringLiteral("That passcode is not correct."));
    case PasscodeStore::Verdict::Correct:
        break;
    }
    // The same UTC time goes to the store and the reply; with a lifetime of 900 seconds, a try at
    // 12:00 gives 12:15.
    const QDateTime expiresAt = m_clock.now().toUTC().addSecs(m_unlockLifetime.count());
    const QString sessionId = Jwt::textClaim(call.identity.claims, "session_id");
    // Text that is not a UUID parses as null and stops here before unlock is called, so even a
    // correct passcode opens nothing without a valid session.
    if (QUuid::fromString(sessionId).isNull() || !m_store.unlock(userId, sessionId, expiresAt, call.request)) {
        return error(401, "session_expired", QStringLiteral("Your session has ended. Sign in again to open payroll."));
    }
    return HttpReply::json(200, Json{{"token", randomToken().toStdString()},
                                     {"expires_at", expiresAt.toString(Qt::ISODateWithMs).toStdString()}});
}

}  // namespace zelmo::gateway
