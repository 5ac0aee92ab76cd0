/*
 * Finds a demo account's id by e-mail and makes an account the signed-in user by setting the
 * request settings that database procedures read.
 */
#include "seed_actor.h"

#include <stdexcept>

namespace zelmo::seed {

QString demoAccountId(gateway::PgConnection& db, const QString& email) {
    gateway::SqlParams params;
    const QString key = params.add(email);
    const gateway::PgResult found = db.exec(QStringLiteral("select id from public.profiles where email = %1").arg(key), params);
    if (found.rows() == 0) {
        throw std::runtime_error(QStringLiteral("the demo account %1 is missing (run backend/run start)").arg(email).toStdString());
    }
    return found.text(0, 0);
}

void actAs(gateway::PgConnection& db, const QString& userId) {
    gateway::SqlParams params;
    const QString id = params.add(userId);
    // The last argument, true, ties each setting to the transaction; outside an open one it would
    // end with this very statement.
    db.exec(QStringLiteral("select set_config('request.jwt.claim.sub', %1, true), "
                           "set_config('request.client.address', '127.0.0.1', true), "
                           "set_config('request.client.user_agent', 'zelmo-seed-demo', true)")
                .arg(id),
            params);
}

}  // namespace zelmo::seed
