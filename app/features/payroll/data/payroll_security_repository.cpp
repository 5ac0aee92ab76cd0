/*
 * Finds out whether the signed-in user has a payroll passcode, and leaves creating, verifying,
 * recovering and resetting it to backend functions. hasPasscode reads a table; the other calls
 * build a JSON body and go through _invoke. Three of them share one function and differ in the
 * "action" they send. Only verify looks into the reply, to take the unlock token and its expiry
 * from it; the rest hand the JSON on to the caller.
 */
#include "features/payroll/data/payroll_security_repository.h"

#include "core/data/function_reply.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"


namespace zelmo {
namespace {

const QString kCreate = QStringLiteral("payroll-passcode-create");

}  // namespace

QCoro::Task<bool> PayrollSecurityRepository::hasPasscode() const {
    const std::optional<QString> userId = m_client.auth().currentUserId();
    // Being signed out counts as having no passcode, and no query is sent.
    if (!userId) {
        co_return false;
    }
    co_return co_await asAppFailure([&]() -> QCoro::Task<bool> {
        QCoro::Task<Json> read =
            m_client.from(QStringLiteral("payroll_security")).select(QStringLiteral("has_passcode")).eq(QStringLiteral("user_id"), *userId).maybeSingle();
        const Json row = co_await std::move(read);
        // maybeSingle() gives null when the user has no row. That, a row without the flag and a
        // flag of false all read as no passcode.
        co_return !row.is_null() && RowReader(row, QStringLiteral("payroll_security")).boolean("has_passcode").value_or(false);
    });
}

QCoro::Task<PayrollVerification> PayrollSecurityRepository::verify(QString passcode) const {
    QCoro::Task<Json> call =
        _invoke(QStringLiteral("payroll-passcode-verify"), Json{{"passcode", passcode.toStdString()}, {"device_fingerprint", nullptr}});
    const Json reply = co_await std::move(call);
    const auto [token, expiresAt] = readAsAppFailure([&reply] {
        const RowReader row(reply, QStringLiteral("payroll-passcode-verify"));
        return std::pair(row.text("token"), row.timestamp("expires_at"));
    });
    // Both values are needed: the unlock lasts until the expiry, so a token without one could not
    // be timed to lock again.
    if (!token || !expiresAt) {
        throw AppFailure(QStringLiteral("The server did not return an unlock session."));
    }
    // Converting to local time changes how the expiry is expressed, not the instant, so the time
    // left until it stays the same.
    co_return PayrollVerification{expiresAt->toLocalTime(), *token};
}

QCoro::Task<Json> PayrollSecurityRepository::sendRecoveryEmailCode(QString email) const {
    // The email is copied into the JSON body before this function returns, so the pending call
    // does not refer to the parameter. The calls below work the same way.
    return _invoke(kCreate, Json{{"action", "send_email_code"}, {"email", email.toStdString()}});
}

QCoro::Task<Json> PayrollSecurityRepository::confirmRecoveryEmailCode(QString code) const {
    return _invoke(kCreate, Json{{"action", "confirm_email_code"}, {"code", code.toStdString()}});
}

QCoro::Task<Json> PayrollSecurityRepository::setPasscode(QString passcode) const {
    return _invoke(kCreate, Json{{"action", "set_passcode"}, {"passcode", passcode.toStdString()}});
}

QCoro::Task<Json> PayrollSecurityRepository::requestRecovery(QString email) const {
    return _invoke(QStringLiteral("payroll-passcode-recover"), Json{{"email", email.toStdString()}});
}

QCoro::Task<Json> PayrollSecurityRepository::resetWithCode(QString code, QString passcode) const {
    return _invoke(QStringLiteral("payroll-passcode-reset"), Json{{"code", code.toStdString()}, {"passcode", passcode.toStdString()}});
}

// Name and body are taken by value so that the coroutine frame owns them while the call is under
// way.
QCoro::Task<Json> PayrollSecurityRepository::_invoke(QString name, Json body) const {
    QCoro::Task<Json> call = m_client.functions().invoke(name, std::move(body));
    co_return co_await FunctionReply::object(std::move(call));
}

}  // namespace zelmo
