#include "functions/secrets_status_function.h"

#include "db/transaction.h"

namespace zelmo::gateway {

HttpReply SecretsStatusFunction::invoke(const FunctionCall&) {
    Transaction tx(m_connection, Identity::service(), true);
    const PgResult result = tx.exec(QStringLiteral("select name, is_set from internal.server_secrets order by name"));
    tx.commit();
    Json secrets = Json::object();
    for (int i = 0; i < result.rows(); ++i) {
        secrets[result.text(i, 0).toStdString()] = result.boolean(i, 1);
    }
    return HttpReply::json(200, Json{{"secrets", secrets}});
}

}  // namespace zelmo::gateway
