/*
 * Connects tests to a local backend described by environment variables. SetUp reads the address,
 * the key and a JSON file of accounts, and has to run before a client is made, since the other
 * methods use what it stored. A client for a role is created fresh and then signed in with that
 * role's account.
 */
#include "await.h"
#include "backend_fixture.h"

#include "supabase/memory_session_store.h"
#include "testing/event_loop.h"

#include <QCoroTask>
#include <QFile>
#include <QUuid>

namespace zelmo::test {

void BackendTest::SetUp() {
    m_url = qEnvironmentVariable("ZELMO_BACKEND_URL");
    m_key = qEnvironmentVariable("ZELMO_BACKEND_ANON_KEY");
    const QString accountsPath = qEnvironmentVariable("ZELMO_BACKEND_ACCOUNTS");
    // Fails the test rather than skipping it, so a run without a backend cannot pass unnoticed.
    // GTEST_FAIL also returns from SetUp.
    if (m_url.isEmpty() || m_key.isEmpty() || accountsPath.isEmpty()) {
        GTEST_FAIL() << "No local backend: run `backend/run start DIR && source DIR/env` first "
                        "(ZELMO_BACKEND_URL, ZELMO_BACKEND_ANON_KEY, ZELMO_BACKEND_ACCOUNTS are unset)";
    }
    QFile file(accountsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "cannot read " << accountsPath.toStdString();
    // With false as the last argument a syntax error gives a discarded value instead of an
    // exception; that value is no array, so the next check reports it.
    const Json accounts = Json::parse(file.readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(accounts.is_array()) << accountsPath.toStdString() << " is not a JSON array";
    for (const Json& entry : accounts) {
        m_accounts.append({QString::fromStdString(entry.value("role", "")), QString::fromStdString(entry.value("email", "")),
                           QString::fromStdString(entry.value("password", ""))});
    }
}

std::unique_ptr<supabase::SupabaseClient> BackendTest::newClient() const {
    supabase::ClientOptions options;
    // Each client gets its own store in memory, so two clients can be signed in with different
    // roles at once.
    options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
    return std::make_unique<supabase::SupabaseClient>(QUrl(m_url), m_key, options);
}

std::unique_ptr<supabase::SupabaseClient> BackendTest::signedIn(const QString& role) const {
    auto client = newClient();
    const Account who = account(role);
    test::await(client->auth().signInWithPassword(who.email, who.password));
    return client;
}

Account BackendTest::account(const QString& role) const {
    for (const Account& candidate : m_accounts) {
        if (candidate.role == role) {
            return candidate;
        }
    }
    // Records the failure without stopping, since the fatal macros need a function that returns
    // void.
    ADD_FAILURE() << "no account for role " << role.toStdString();
    return {};
}

QString BackendTest::uniqueTag() {
    // Id128 prints 32 hex digits without braces or dashes, of which the first 12 are kept.
    return QUuid::createUuid().toString(QUuid::Id128).left(12);
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    return zelmo::testing::pumpUntil(done, timeoutMs);
}

}  // namespace zelmo::test
