#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo::supabase {

// A signed-in session. It holds secrets: never log it or write it anywhere but the SessionStore.
struct Session {
    QString accessToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;
    // Unix seconds.
    qint64 expiresAt = 0;
    QString refreshToken;
    Json user = Json::object();

    // From the session reply of the token endpoint (or the persisted form); `now` fills a missing
    // expires_at. Empty when a required field is missing.
    static std::optional<Session> fromJson(const Json& json, const QDateTime& now);
    Json toJson() const;

    QString userId() const;
    qint64 secondsLeft(const QDateTime& now) const { return expiresAt - now.toSecsSinceEpoch(); }
};

}  // namespace zelmo::supabase
