/*
 * Finds the active seeded accounts that have no softphone credential and has the gateway provision
 * them one after another, ending before any sign-in when no account is waiting or no connection is
 * configured.
 */
#include "admin_credentials_seed.h"

#include "admin_seed.h"

namespace zelmo::seed {

QCoro::Task<AdminCredentialsOutcome> AdminCredentialsSeed::run(gateway::PgConnection& db, SeedHttp& http, DemoLogin login) {
    gateway::SqlParams params;
    const QString emails = params.add(AdminSeed::emails().join(QLatin1Char(',')));
    const gateway::PgResult waiting = db.exec(
        QStringLiteral("select id from public.profiles where email = any(string_to_array(%1, ',')) and is_active "
                       "and deleted_at is null and nullif(btrim(telnyx_credential_id), '') is null order by email")
            .arg(emails),
        params);
    AdminCredentialsOutcome outcome;
    if (waiting.rows() == 0) {
        co_return outcome;
    }
    // Checked only once an account is known to be waiting, so noConnection stays false when there
    // was nothing to provision.
    if (db.exec(QStringLiteral("select 1 from public.telnyx_settings where nullif(btrim(connection_id), '') is not null")).rows() == 0) {
        outcome.noConnection = true;
        co_return outcome;
    }
    DemoSession admin(http, std::move(login));
    QCoro::Task<> signingIn = admin.signIn(QStringLiteral("super-admin@zelmo.local"));
    co_await std::move(signingIn);
    // The rows were read before the first call, so the list stays fixed while credentials are
    // made. The count grows only after a call has returned without throwing.
    for (int i = 0; i < waiting.rows(); ++i) {
        QCoro::Task<Json> provisioning =
            admin.call(QStringLiteral("provision-sip-credential"), Json{{"action", "provision"}, {"user_id", waiting.text(i, 0).toStdString()}});
        co_await std::move(provisioning);
        ++outcome.provisioned;
    }
    co_return outcome;
}

}  // namespace zelmo::seed
