#pragma once

#include "db/pg_connection.h"

#include <QString>

#include <optional>

namespace zelmo::gateway {

// The pending code flows of links back to the application. Runs as service_role.
class FlowStateStore {
public:
    struct Flow {
        QString userId;
        QString codeChallenge;
        QString codeChallengeMethod;  // "s256" or "plain"
        bool expired = false;
        bool accountClosed = false;  // banned, or its profile deactivated
    };

    explicit FlowStateStore(PgConnection& connection) : m_connection(connection) {}

    // The flow of `authCode`, spent by this call whatever the caller decides: a code is tried once.
    std::optional<Flow> take(const QString& authCode);

    // Whether `verifier` is the one whose challenge the flow keeps.
    static bool verifies(const Flow& flow, const QString& verifier);

private:
    PgConnection& m_connection;
};

}  // namespace zelmo::gateway
