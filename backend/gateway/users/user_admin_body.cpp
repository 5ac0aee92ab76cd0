/*
 * Turns the untyped request body into checked values before any of them reach the store. Every
 * text field goes through `text`, which insists on a string, and each public method then adds its
 * own rules. `account` checks its fields in a fixed order and stops at the first bad one, so a
 * refusal speaks of a single problem.
 */
#include "users/user_admin_body.h"

#include "functions/function_failure.h"

#include <fields/extension_rule.h>

#include <QRegularExpression>
#include <QUuid>

namespace zelmo::gateway {
namespace {

// The shortest length counts UTF-16 units, as `QString::size` does, while the longest counts UTF-8
// bytes.
constexpr qsizetype kShortestPassword = 8;
constexpr qsizetype kLongestPasswordBytes = 72;
// As the profiles table's checks hold them, so a refusal names the field instead of failing the save.
constexpr qsizetype kLongestName = 120;
constexpr qsizetype kLongestEmail = 254;

FunctionFailure unsupported() {
    return FunctionFailure::badInput("bad_request", QStringLiteral("That request is not supported."));
}

bool validEmail(const QString& email) {
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(email).hasMatch();
}

}  // namespace

// Neither trims nor refuses an empty string; that is left to the caller.
QString UserAdminBody::text(const char* key) const {
    const Json value = m_body.value(key, Json());
    if (!value.is_string()) {
        throw unsupported();
    }
    return QString::fromStdString(value.get<std::string>());
}

QString UserAdminBody::action() const {
    return text("action");
}

QString UserAdminBody::userId() const {
    const QString id = text("user_id");
    // `QUuid` also accepts the form in braces, which is 38 characters long; the length test leaves
    // only the plain 36. The all-zero id is refused as null. Lower-casing gives each id a single
    // spelling.
    if (QUuid::fromString(id).isNull() || id.size() != 36) {
        throw unsupported();
    }
    return id.toLower();
}

bool UserAdminBody::isActive() const {
    const Json value = m_body.value("is_active", Json());
    if (!value.is_boolean()) {
        throw unsupported();
    }
    return value.get<bool>();
}

AccountDetails UserAdminBody::account() const {
    AccountDetails account;
    account.fullName = text("full_name").trimmed();
    if (account.fullName.isEmpty()) {
        throw FunctionFailure::badInput("bad_request", QStringLiteral("Full name is required"));
    }
    if (account.fullName.size() > kLongestName) {
        throw FunctionFailure::badInput("bad_request", QStringLiteral("Use at most %1 characters for the full name").arg(kLongestName));
    }
    account.email = text("email").trimmed();
    if (!validEmail(account.email) || account.email.size() > kLongestEmail) {
        throw FunctionFailure::badInput("bad_request", QStringLiteral("Enter a valid email address"));
    }
    // Compared exactly and untrimmed, so "Admin" is refused.
    account.role = text("role");
    if (!QStringList{QStringLiteral("super_admin"), QStringLiteral("admin"), QStringLiteral("agent"), QStringLiteral("member")}
             .contains(account.role)) {
        throw unsupported();
    }
    // An absent key, null and blank text all mean no extension. The `contains` test must come
    // first, because indexing a const Json needs the key to exist.
    if (m_body.contains("extension") && !m_body["extension"].is_null()) {
        const QString extension = text("extension").trimmed();
        if (!extension.isEmpty()) {
            if (ExtensionRule::problem(extension)) {
                throw FunctionFailure::badInput("bad_request", QStringLiteral("Use 2 to 6 digits for the extension"));
            }
            account.extension = extension;
        }
    }
    // The flag is required: the default of true in `AccountDetails` never stands in for a missing
    // one.
    account.isActive = isActive();
    return account;
}

QString UserAdminBody::password() const {
    const QString password = text("password");
    if (password.size() < kShortestPassword) {
        throw FunctionFailure::badInput("bad_request", QStringLiteral("Use at least 8 characters"));
    }
    // Measured after encoding: 40 letters "é" are 40 characters but 80 bytes, and are refused. The
    // password is not trimmed, so spaces at its ends count.
    if (password.toUtf8().size() > kLongestPasswordBytes) {
        throw FunctionFailure::badInput("bad_request", QStringLiteral("Use at most 72 characters"));
    }
    return password;
}

}  // namespace zelmo::gateway
