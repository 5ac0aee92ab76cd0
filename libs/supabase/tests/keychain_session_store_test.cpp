#include "testing/await.h"

#include "supabase/keychain_session_store.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QUuid>

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;

// With an unlocked secret service (a D-Bus session with a keyring) the session makes a round trip;
// without one every call reports the store unavailable promptly instead of failing or hanging.
TEST(KeychainSessionStoreTest, RoundTripsOrReportsUnavailable) {
    const QString key = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainSessionStore store(QStringLiteral("zelmo-tests"), key, Clock::system(), std::chrono::seconds(3));
    QElapsedTimer elapsed;
    elapsed.start();
    const bool saved = await(store.save(R"({"refresh_token":"r"})"));
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        EXPECT_FALSE(saved);
        EXPECT_FALSE(await(store.load()).has_value());
        EXPECT_LT(elapsed.elapsed(), 10000);
        return;
    }
    ASSERT_TRUE(saved) << "a session bus is set but the secret service refused the write";
    EXPECT_EQ(await(store.load()), QByteArray(R"({"refresh_token":"r"})"));
    EXPECT_TRUE(await(store.clear()));
    EXPECT_FALSE(await(store.load()).has_value());
}

}  // namespace
}  // namespace zelmo::supabase
