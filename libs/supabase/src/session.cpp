/*
 * Converts a login session between its JSON form and typed fields, working out the expiry time
 * when the JSON lacks it.
 */
#include "supabase/session.h"

namespace zelmo::supabase {

std::optional<Session> Session::fromJson(const Json& json, const QDateTime& now) {
    // Both tokens are required. The other fields are optional, and one that is missing or of the
    // wrong type leaves the member at its default.
    if (!json.is_object() || !json.contains("access_token") || !json["access_token"].is_string() ||
        !json.contains("refresh_token") || !json["refresh_token"].is_string()) {
        return std::nullopt;
    }
    Session session;
    session.accessToken = QString::fromStdString(json["access_token"].get<std::string>());
    session.refreshToken = QString::fromStdString(json["refresh_token"].get<std::string>());
    if (json.contains("token_type") && json["token_type"].is_string()) {
        session.tokenType = QString::fromStdString(json["token_type"].get<std::string>());
    }
    if (json.contains("expires_in") && json["expires_in"].is_number()) {
        session.expiresIn = json["expires_in"].get<qint64>();
    }
    if (json.contains("expires_at") && json["expires_at"].is_number()) {
        session.expiresAt = json["expires_at"].get<qint64>();
    } else {
        // Needs expiresIn from the step above. With now at 1000 seconds and a lifetime of 3600,
        // the session expires at 4600.
        session.expiresAt = now.toSecsSinceEpoch() + session.expiresIn;
    }
    if (json.contains("user") && json["user"].is_object()) {
        session.user = json["user"];
    }
    return session;
}

// Writes the absolute expires_at, so fromJson() restores the same expiry whenever it reads the
// text and does not count the lifetime again from that moment.
Json Session::toJson() const {
    return Json{{"access_token", accessToken.toStdString()},
                {"token_type", tokenType.toStdString()},
                {"expires_in", expiresIn},
                {"expires_at", expiresAt},
                {"refresh_token", refreshToken.toStdString()},
                {"user", user}};
}

QString Session::userId() const {
    // Gives an empty string when there is no user or the id is not a string.
    return user.contains("id") && user["id"].is_string() ? QString::fromStdString(user["id"].get<std::string>())
                                                         : QString();
}

}  // namespace zelmo::supabase
