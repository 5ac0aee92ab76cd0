/*
 * Builds signed-in applications for the workforce end-to-end tests and removes the accounts made
 * for them. Both factories end in start, which wires a client into a provider container and signs
 * in. Only freshApp records its email, so teardown deletes those accounts and leaves the demo ones
 * alone.
 */
#include "workforce_app.h"

#include "features/auth/application/session_controller.h"
#include "shared/providers/supabase_client_provider.h"

#include "supabase_testing/backend_database.h"
#include "testing/await.h"

namespace zelmo::testing {

void WorkforceE2eTest::TearDown() {
    if (!m_emails.isEmpty()) {
        // The emails travel as one parameter in Postgres array form, such as {a@x,b@x}, which the
        // cast turns into text[].
        BackendDatabase::query("delete from auth.users where email = any($1::text[])",
                               {QStringLiteral("{%1}").arg(m_emails.join(QLatin1Char(',')))});
    }
    BackendTest::TearDown();
}

std::unique_ptr<SignedInApp> WorkforceE2eTest::start(const QString& email, const QString& password) {
    auto app = std::make_unique<SignedInApp>();
    app->client = newClient();
    // The container holds a bare pointer to the client. SignedInApp declares the client first, so
    // the container is destroyed before it.
    app->container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override>{state::overrideWithValue(supabaseClientProvider, app->client.get())});
    await(app->container->notifier(sessionControllerProvider).signIn(email, password));
    EXPECT_TRUE(pumpUntil([&] { return app->container->read(sessionControllerProvider).isActive(); }, 10000))
        << email.toStdString() << " did not become signed in";
    app->userId = app->client->auth().currentUserId().value_or(QString());
    app->email = email;
    return app;
}

std::unique_ptr<SignedInApp> WorkforceE2eTest::freshApp(const QString& role, const QString& name) {
    const QString password = QStringLiteral("pw-") + uniqueTag();
    const QString email = BackendDatabase::createAccount(password, name, role);
    // Recorded before the sign-in, so the account is removed even when signing in fails.
    m_emails.append(email);
    return start(email, password);
}

std::unique_ptr<SignedInApp> WorkforceE2eTest::demoApp(const QString& role) {
    const Account who = account(role);
    return start(who.email, who.password);
}

}  // namespace zelmo::testing
