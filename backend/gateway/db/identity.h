#pragma once

#include <base/json.h>

#include <QString>

namespace zelmo::gateway {

// Who a request (or a realtime channel) acts as: a database role and the JWT claims policies read.
struct Identity {
    QString role = QStringLiteral("anon");
    Json claims = Json::object();

    QString userId() const {
        return claims.contains("sub") && claims["sub"].is_string()
                   ? QString::fromStdString(claims["sub"].get<std::string>())
                   : QString();
    }

    static Identity service() {
        return Identity{QStringLiteral("service_role"), Json{{"role", "service_role"}}};
    }
};

}  // namespace zelmo::gateway
