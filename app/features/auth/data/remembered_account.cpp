/*
 * Converts a remembered account to and from its JSON record. Reading is lenient: apart from the
 * e-mail, a missing or wrongly typed field becomes an empty text or the epoch, so one bad field
 * doesn't lose the account.
 */
#include "features/auth/data/remembered_account.h"

namespace zelmo {
namespace {

const char* const kLocalIsoFormat = "yyyy-MM-ddTHH:mm:ss.zzz";

QString text(const Json& json, const char* key) {
    return json.contains(key) && json[key].is_string() ? QString::fromStdString(json[key].get<std::string>()) : QString();
}

}  // namespace

std::optional<RememberedAccount> RememberedAccount::fromJson(const Json& json) {
    if (!json.is_object() || !json.contains("email") || !json["email"].is_string()) {
        return std::nullopt;
    }
    QDateTime lastLogin = QDateTime::fromString(text(json, "last_login"), Qt::ISODateWithMs);
    // The epoch makes such an account sort as the oldest, so it is the first to be dropped.
    if (!lastLogin.isValid()) {
        lastLogin = QDateTime::fromMSecsSinceEpoch(0);
    }
    return RememberedAccount{text(json, "email"), text(json, "full_name"), text(json, "role"), lastLogin};
}

Json RememberedAccount::toJson() const {
    // Without a zone suffix, Qt's ISO parsing in fromJson takes the time as local again.
    return {{"email", email.toStdString()},
            {"full_name", fullName.toStdString()},
            {"role", role.toStdString()},
            {"last_login", lastLogin.toLocalTime().toString(QLatin1String(kLocalIsoFormat)).toStdString()}};
}

}  // namespace zelmo
