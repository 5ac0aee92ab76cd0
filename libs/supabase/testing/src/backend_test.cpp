#include "supabase_testing/backend_test.h"

#include "supabase/memory_session_store.h"
#include "testing/await.h"

#include <QFile>
#include <QUuid>

namespace zelmo::testing {

void BackendTest::SetUp() {
    m_url = qEnvironmentVariable("ZELMO_BACKEND_URL");
    m_key = qEnvironmentVariable("ZELMO_BACKEND_ANON_KEY");
    const QString accountsPath = qEnvironmentVariable("ZELMO_BACKEND_ACCOUNTS");
    if (m_url.isEmpty() || m_key.isEmpty() || accountsPath.isEmpty()) {
        GTEST_FAIL() << "The local backend is not configured: run `backend/run start DIR` and `source DIR/env` "
                        "(ZELMO_BACKEND_URL, ZELMO_BACKEND_ANON_KEY, ZELMO_BACKEND_ACCOUNTS)";
    }
    QFile file(accountsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "cannot read " << accountsPath.toStdString();
    const Json accounts = Json::parse(file.readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(accounts.is_array()) << "accounts file is not a JSON array";
    for (const Json& entry : accounts) {
        m_accounts.append({QString::fromStdString(entry.value("role", "")), QString::fromStdString(entry.value("email", "")),
                           QString::fromStdString(entry.value("password", ""))});
    }
}

std::unique_ptr<supabase::SupabaseClient> BackendTest::newClient(std::shared_ptr<supabase::SessionStore> store) const {
    supabase::ClientOptions options;
    options.sessionStore = store ? std::move(store) : std::make_shared<supabase::MemorySessionStore>();
    return std::make_unique<supabase::SupabaseClient>(QUrl(m_url), m_key, options);
}

Account BackendTest::account(const QString& role) const {
    for (const Account& candidate : m_accounts) {
        if (candidate.role == role) {
            return candidate;
        }
    }
    ADD_FAILURE() << "no demo account for role " << role.toStdString();
    return {};
}

std::unique_ptr<supabase::SupabaseClient> BackendTest::signedIn(const QString& role) const {
    auto client = newClient();
    const Account who = account(role);
    await(client->auth().signInWithPassword(who.email, who.password));
    return client;
}

QString BackendTest::uniqueTag() {
    return QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

}  // namespace zelmo::testing
